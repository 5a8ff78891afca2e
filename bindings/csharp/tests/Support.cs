// What the binding's tests share: the repository, scratch folders, exchange files.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text;

namespace Tz37.Tests {

static class Support {
  public static readonly string Root = FindRoot();

  static string FindRoot() {
    for (var d = new DirectoryInfo(AppContext.BaseDirectory); d != null; d = d.Parent)
      if (File.Exists(Path.Combine(d.FullName, "include", "tz37", "tz37.h"))) return d.FullName;
    throw new InvalidOperationException("the tests run inside the repository");
  }

  // The native library these tests loaded, for the generator's field table.
  public static string Library {
    get {
      string env = Environment.GetEnvironmentVariable("TZ37_LIBRARY");
      return !string.IsNullOrEmpty(env) ? env : Path.Combine(AppContext.BaseDirectory, "libtz37.so");
    }
  }

  // A fresh folder with a Japanese name and a space, as tools meet them.
  public static string Scratch() {
    string d = Path.Combine(Path.GetTempPath(), "tz37-cs " + Guid.NewGuid().ToString("N").Substring(0, 8), "図面 ツール");
    Directory.CreateDirectory(d);
    return d;
  }

  // UTF-8 with a byte-order mark and CR LF, as the host writes the exchange file.
  public static byte[] Crlf(string text) {
    var b = new List<byte> {0xEF, 0xBB, 0xBF};
    b.AddRange(new UTF8Encoding(false).GetBytes(text.Replace("\n", "\r\n")));
    return b.ToArray();
  }

  // The host's header records, taken from the sample exchange file, so that a fixture is a
  // file the host could have written.
  public static string Header() {
    string text = File.ReadAllText(Path.Combine(Root, "samples", "ZAR_TEMP.TXT"), Encoding.UTF8).Replace("\r\n", "\n");
    var lines = text.Split('\n');
    int end = Array.FindIndex(lines, l => l.StartsWith("hn ", StringComparison.Ordinal));
    return string.Join("\n", lines.Take(end + 1)) + "\n";
  }

  // A line on layer 1-2 in colour 3, a text and a dimension.
  public const string Selection = "lg1\nly2\nlc3\n0 0 10 5\nch 1 2 1 0 \"文字 あ\nmsg\n0 0 3 4\ncs 1 1 1 0 \"5\n";

  public static string Write(string dir, string name, byte[] bytes) {
    string p = Path.Combine(dir, name);
    File.WriteAllBytes(p, bytes);
    return p;
  }

  public static (int code, string stdout, string stderr) Run(string file, params string[] args) {
    var psi = new ProcessStartInfo(file) {RedirectStandardOutput = true, RedirectStandardError = true, UseShellExecute = false};
    foreach (string a in args) psi.ArgumentList.Add(a);
    using (var p = Process.Start(psi)) {
      string o = p.StandardOutput.ReadToEnd(), e = p.StandardError.ReadToEnd();
      p.WaitForExit();
      return (p.ExitCode, o, e);
    }
  }
}

}
