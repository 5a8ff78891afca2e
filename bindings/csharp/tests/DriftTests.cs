// The binding against the header it was made from: every function, constant and struct of
// include/tz37/tz37.h has its exact counterpart here, and the generated sources are what the
// generator makes of the header and the library's field table today.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.Json;
using Xunit;

namespace Tz37.Tests {

public class DriftTests {
  static readonly Assembly Binding = typeof(Model).Assembly;
  static readonly Type Native = Binding.GetType("Tz37.Native", true);

  static JsonElement Decl(string header = null) {
    string script = System.IO.Path.Combine(Support.Root, "scripts", "capi_decl.py");
    var (code, stdout, stderr) = header == null ? Support.Run("python3", script) : Support.Run("python3", script, header);
    Assert.True(code == 0, stderr);
    return JsonDocument.Parse(stdout).RootElement;
  }

  // The .NET types that marshal a C type as the binding uses it: strings as UTF-8 byte
  // arrays, out-parameters by reference, arrays where the C side takes many.
  static readonly Dictionary<string, string[]> Marshals = new Dictionary<string, string[]> {
    {"int", new[] {"Int32"}}, {"int32_t", new[] {"Int32"}}, {"double", new[] {"Double"}},
    {"size_t", new[] {"UIntPtr"}}, {"void", new[] {"Void"}}, {"void*", new[] {"IntPtr"}},
    {"const char*", new[] {"Byte[]", "IntPtr"}}, {"const char**", new[] {"IntPtr&"}},
    {"const void*", new[] {"Byte[]"}}, {"const double*", new[] {"Double[]"}},
    {"double*", new[] {"Double&", "Double[]"}}, {"const int32_t*", new[] {"Int32[]"}},
    {"int32_t*", new[] {"Int32&", "Int32[]"}}, {"int*", new[] {"Int32&"}},
    {"const unsigned char*", new[] {"Byte[]"}}, {"unsigned char*", new[] {"Byte[]"}},
    {"tz37_model*", new[] {"ModelHandle", "IntPtr"}}, {"const tz37_model*", new[] {"ModelHandle"}},
    {"const tz37_attr*", new[] {"Attributes[]"}}, {"tz37_read_info*", new[] {"tz37_read_info&"}},
    {"tz37_left_out*", new[] {"tz37_left_out&"}}, {"tz37_abort_fn", new[] {"AbortFn"}},
    {"tz37_keep_fn", new[] {"KeepFn"}},
  };

  [Fact]
  public void EveryFunctionOfTheHeaderIsImportedWithItsSignature() {
    var faults = FunctionFaults(Decl());
    Assert.True(faults.Count == 0, string.Join("\n", faults));
  }

  // The header changed on purpose: each change must be seen.
  [Theory]
  [InlineData("TZ37_API int tz37_init(tz37_model* m);", "TZ37_API int tz37_init(tz37_model* m, int mode);", "tz37_init: 1 parameters for 2")]
  [InlineData("TZ37_API int tz37_move(tz37_model* m, double dx, double dy);", "TZ37_API int tz37_move(tz37_model* m, int32_t dx, double dy);", "tz37_move: parameter 1")]
  [InlineData("TZ37_API int tz37_pline_end(tz37_model* m);", "TZ37_API int tz37_pline_end(tz37_model* m);\nTZ37_API int tz37_pline_undo(tz37_model* m);", "tz37_pline_undo: not imported")]
  [InlineData("#define TZ37_FORMAT 10", "#define TZ37_FORMAT 11", "TZ37_FORMAT: 10 for 11")]
  [InlineData("#define TZ37_FORMAT 10", "#define TZ37_FORMAT 10\n#define TZ37_LOCKED 12", "TZ37_LOCKED: missing")]
  public void AChangedHeaderIsSeen(string was, string now, string fault) {
    string header = System.IO.File.ReadAllText(System.IO.Path.Combine(Support.Root, "include", "tz37", "tz37.h"));
    Assert.Contains(was, header);
    string changed = System.IO.Path.Combine(Support.Scratch(), "tz37.h");
    System.IO.File.WriteAllText(changed, header.Replace(was, now));
    JsonElement d = Decl(changed);
    Assert.Contains(fault, string.Join("\n", FunctionFaults(d).Concat(ConstantFaults(d))));
  }

  static List<string> FunctionFaults(JsonElement decl) {
    var imports = Native.GetMethods(BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public)
                        .Where(m => m.GetCustomAttribute<DllImportAttribute>() != null)
                        .ToDictionary(m => m.Name);
    var faults = new List<string>();
    var declared = new HashSet<string>();
    foreach (JsonElement f in decl.GetProperty("functions").EnumerateArray()) {
      string name = f.GetProperty("name").GetString();
      declared.Add(name);
      MethodInfo m;
      if (!imports.TryGetValue(name, out m)) {
        faults.Add(name + ": not imported");
        continue;
      }
      var dll = m.GetCustomAttribute<DllImportAttribute>();
      if (dll.Value != "tz37" || dll.CallingConvention != CallingConvention.Cdecl || !dll.ExactSpelling)
        faults.Add(name + ": not an exact cdecl import of tz37");
      string ret = f.GetProperty("ret").GetString();
      if (!Marshals.ContainsKey(ret) || !Marshals[ret].Contains(m.ReturnType.Name))
        faults.Add(name + ": returns " + m.ReturnType.Name + " for " + ret);
      var cp = f.GetProperty("params").EnumerateArray().ToList();
      var np = m.GetParameters();
      if (cp.Count != np.Length) {
        faults.Add(name + ": " + np.Length + " parameters for " + cp.Count);
        continue;
      }
      for (int i = 0; i < np.Length; ++i) {
        string ct = cp[i].GetProperty("type").GetString();
        if (!Marshals.ContainsKey(ct) || !Marshals[ct].Contains(np[i].ParameterType.Name))
          faults.Add(name + ": parameter " + i + " is " + np[i].ParameterType.Name + " for " + ct);
      }
    }
    foreach (string extra in imports.Keys.Where(n => !declared.Contains(n)))
      faults.Add(extra + ": imported but not in the header");
    return faults;
  }

  [Fact]
  public void EveryConstantOfTheHeaderHasItsValue() {
    var faults = ConstantFaults(Decl());
    Assert.True(faults.Count == 0, string.Join("\n", faults));
    // The public enums carry the same values under .NET names.
    Assert.Equal(new[] {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, Enum.GetValues(typeof(Status)).Cast<int>().ToArray());
    Assert.Equal(10, (int)Status.Format);
    Assert.Equal(9, (int)Status.Misuse);
    Assert.Equal(4, (int)ExitCode.Refused);
    Assert.Equal(2, (int)Severity.Error);
    Assert.Equal(12, (int)FieldRole.Colour);
  }

  static List<string> ConstantFaults(JsonElement decl) {
    var consts = Native.GetFields(BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public)
                       .Where(f => f.IsLiteral).ToDictionary(f => f.Name, f => f.GetRawConstantValue());
    var faults = new List<string>();
    foreach (JsonElement c in decl.GetProperty("constants").EnumerateArray()) {
      string name = c.GetProperty("name").GetString();
      int value = c.GetProperty("value").GetInt32();
      object got;
      if (!consts.TryGetValue(name, out got)) faults.Add(name + ": missing");
      else if (!(got is int) || (int)got != value) faults.Add(name + ": " + got + " for " + value);
    }
    return faults;
  }

  [Fact]
  public void EveryStructOfTheHeaderHasItsFieldsInOrder() {
    var faults = new List<string>();
    foreach (JsonElement s in Decl().GetProperty("structs").EnumerateArray()) {
      string name = s.GetProperty("name").GetString();
      Type t = name == "tz37_attr" ? typeof(Attributes) : Binding.GetType("Tz37." + name);
      if (t == null) {
        faults.Add(name + ": missing");
        continue;
      }
      var want = s.GetProperty("fields").EnumerateArray()
                  .Select(f => f.GetProperty("name").GetString() + (f.GetProperty("count").GetInt32() > 1 ? "[]" : "")).ToArray();
      var got = t.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic)
                 .OrderBy(f => Marshal.OffsetOf(t, f.Name).ToInt64())
                 .Select(f => f.Name + (f.FieldType.IsArray ? "[]" : "")).ToArray();
      if (!want.SequenceEqual(got)) faults.Add(name + ": " + string.Join(" ", got) + " for " + string.Join(" ", want));
    }
    Assert.True(faults.Count == 0, string.Join("\n", faults));
  }

  [Fact]
  public void GeneratedSourcesAreCurrent() {
    var (code, stdout, stderr) = Support.Run("python3", System.IO.Path.Combine(Support.Root, "scripts", "gen_csharp.py"),
                                            "--check", "--lib", Support.Library);
    Assert.True(code == 0, stdout + stderr);
  }

  [Fact]
  public void TypedClassesFollowTheFieldTable() {
    // Each kind's class holds exactly its fields, the kind names are the library's.
    foreach (EntityKind k in Enum.GetValues(typeof(EntityKind))) {
      if (k == EntityKind.None) continue;
      Type cls = Binding.GetType("Tz37." + k, true);
      Assert.True(cls.IsSubclassOf(typeof(Entity)), cls.Name);
      var table = cls.GetField("Table", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
      var names = (string[])table.GetType().GetField("Names").GetValue(table);
      Assert.Equal(Model.FieldsOf(k).Select(f => f.Name), names);
    }
    Assert.Equal("Line Circle Arc Text Point Mark Dim Block Solid2 Solid3 Solid4 SolidC SolidE SolidO SolidG",
                 string.Join(" ", Model.KindNames));
  }
}

}
