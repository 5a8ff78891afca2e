// Prints what the package says of its version: the assembly's version, its informational
// version and the native library's own, one a line.
using System;
using System.Reflection;

static class VersionTool {
  static int Main() {
    Assembly a = typeof(Tz37.Model).Assembly;
    Console.WriteLine(a.GetName().Version);
    Console.WriteLine(a.GetCustomAttribute<AssemblyInformationalVersionAttribute>().InformationalVersion);
    Console.WriteLine(Tz37.Model.Version);
    return 0;
  }
}
