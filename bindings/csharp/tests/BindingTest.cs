// The C# binding against the shared library: fields by name and type, the edits reaching
// the output, the errors as exceptions with the library's message, the argument checks of
// the binding itself, and a Japanese path and text through a read, a move, a replace and a
// save. Prints the failures and "binding: N passed, M failed"; exits 1 on any failure.
//
//   mono binding_test.exe WORK-FOLDER
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using Tz37;

static class BindingTest {
  static int passed, failed;

  static void Check(string name, bool ok, string detail = "") {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      Console.WriteLine("FAIL " + name + (detail.Length > 0 ? ": " + detail : ""));
    }
  }

  // The exception that `f` throws, or null.
  static Exception Thrown(Action f) {
    try {
      f();
    } catch (Exception e) {
      return e;
    }
    return null;
  }

  static void CheckError(string name, Action f, Status status, string message) {
    var e = Thrown(f) as Tz37Exception;
    Check(name, e != null && e.Status == status && e.Message.Contains(message),
          e == null ? "no Tz37Exception" : e.Status + ": " + e.Message);
  }

  static byte[] Crlf(string text) {
    var b = new List<byte> {0xEF, 0xBB, 0xBF};
    b.AddRange(new UTF8Encoding(false).GetBytes(text.Replace("\n", "\r\n")));
    return b.ToArray();
  }

  static int Main(string[] args) {
    string work = Path.Combine(args[0], "図面 ツール");
    Directory.CreateDirectory(work);

    Check("version", Model.AbiVersion == 1 && Model.Version.Split('.').Length == 3, Model.Version);
    Check("kind names", string.Join(" ", Model.KindNames) ==
          "Line Circle Arc Text Point Mark Dim Block Solid2 Solid3 Solid4 SolidC SolidE SolidO SolidG");
    var lineFields = Model.FieldsOf("Line");
    Check("fields of a line", string.Join(" ", lineFields.Select(f => f.Name)) ==
          "att.IPNo att.LGrp att.Lay att.Col att.Ltp att.Wid att.Attr CrvNo x1 y1 x2 y2" &&
          lineFields[3].Type == FieldType.Integer && lineFields[3].Role == FieldRole.Attribute &&
          lineFields[8].Type == FieldType.Number && lineFields[8].Role == FieldRole.X);

    // A line, a text and a dimension, on layer 1-2 in colour 3.
    byte[] sel = Crlf("lg1\nly2\nlc3\n0 0 10 5\nch 1 2 1 0 \"文字 あ\nmsg\n0 0 3 4\ncs 1 1 1 0 \"5\n");
    using (Model m = Model.FromBytes(sel)) {
      Check("count and kinds", m.Count == 3 && string.Join(" ", m.Entities.Select(e => e.Kind)) == "Line Text Dim" &&
            m.CountOf("Text") == 1 && m.BlockCount == 0 && m.UnsendableCount == 0 && m.MojiCode);
      Entity line = m[0], text = m[1], dim = m[2];
      Check("typed fields", line.GetNumber("x2") == 10 && line.GetInteger("att.Col") == 3 &&
            text.GetText("st") == "文字 あ" && dim.GetNumber("lin.y2") == 4 && dim.GetText("txt.st") == "5");
      Check("indexer by type", line["x2"] is double && (double)line["x2"] == 10 && line["att.Lay"] is int &&
            (int)line["att.Lay"] == 2 && text["st"] is string);

      line["x1"] = -2.5;
      line.SetInteger("att.Col", 7);
      text["st"] = "図面";
      dim.SetText("txt.st", "12");
      Check("set and get", line.GetNumber("x1") == -2.5 && (int)line["att.Col"] == 7 && text.GetText("st") == "図面");

      CheckError("unknown field", () => line.GetNumber("cr"), Status.NoSuchField, "cr");
      CheckError("unknown field by the indexer", () => { var v = text["x9"]; }, Status.NoSuchField, "x9");
      CheckError("wrong type", () => line.GetText("x1"), Status.WrongKind, "x1");
      CheckError("missing file", () => Model.Open(Path.Combine(work, "なし.zar")), Status.IO,
                 "cannot read " + Path.Combine(work, "なし.zar") + ": no such file");
      Check("index out of range", Thrown(() => { var e = m[3]; }) is ArgumentOutOfRangeException &&
            Thrown(() => { var e = m[-1]; }) is ArgumentOutOfRangeException);
      Check("zero in a text", Thrown(() => text.SetText("st", "a\0b")) is ArgumentException &&
            text.GetText("st") == "図面");
      Check("unpaired surrogate", Thrown(() => text.SetText("st", "a\uD800")) is ArgumentException);
      Check("no such kind", Thrown(() => m.CountOf("Lines")) is ArgumentException);
      m.ClearOutput();

      // The edits reach the output; the keep callback may read fields.
      bool done = m.Replace(e => e.Kind != "Text" && (e.Kind != "Line" || e.GetNumber("x1") < 0));
      var lines = m.OutputLines;
      Check("replace sends the edits", done && lines[0] == "hd" && lines.Contains("lc7") &&
            lines.Contains("-2.5 0 10 5") && lines.Contains("cs 1 1 1 0 \"12") &&
            !lines.Any(l => l.StartsWith("ch ")), string.Join("|", lines));
    }

    // A Japanese path and text: read, move, replace, save, and the bytes read back.
    string path = Path.Combine(work, "選択 1.zar");
    File.WriteAllBytes(path, Crlf("lg1\nly2\n0 0 1 1\nch 1 2 1 0 \"寸法 テキスト\n"));
    using (Model m = Model.Open(path)) {
      m.Move(10, -1);
      Check("replace all", m.Replace(e => true));
      m.Save(path);
    }
    byte[] got = File.ReadAllBytes(path);
    byte[] saved = Crlf("hd\nlg1\nly2\nlc1\nlt1\n10 -1 11 0\ncn1\ncc0\ncn\"$<ＭＳ ゴシック>\nch 11 1 1 0 \"寸法 テキスト\n");
    Check("Japanese path and text saved", got.SequenceEqual(saved), Encoding.UTF8.GetString(got));

    // A save that cannot be done: the folder is missing.
    using (Model m = Model.Open(path)) {
      m.Init();
      CheckError("save into a missing folder", () => m.Save(Path.Combine(work, "無い", "a.zar")), Status.IO,
                 "cannot write");
    }

    // The builder, and a model used after Dispose.
    var b = new Model();
    b.MojiCode = true;
    int pl = b.PLineStart();
    b.Add("Line", new double[] {0, 0, 1, 0});
    b.Add("Line", new double[] {1, 0, 1, 1});
    b.PLineEnd();
    int refused = b.Add("Circle", new double[] {0, 0, 0});
    int t = b.Add("Text", new double[] {0, 0, 0, 1, 0}, "注記", new Attributes {LGrp = 1, Lay = 3, Col = 5});
    Check("builder", pl > 0 && b.Count == 3 && refused == -1 && t == 2 && b[0].GetInteger("CrvNo") == pl &&
          (int)b[2]["att.Lay"] == 3 && b[2].GetText("st") == "注記");
    b.A_Col(6);
    b.A_Font("ＭＳ 明朝");
    int c = b.Add("Circle", new double[] {1, 2, 3});
    b.Init();
    b.S_LGrp(4);
    b.S_Font("游ゴシック");
    Check("builder settings and commands", (int)b[c]["att.Col"] == 6 &&
          b.OutputLines.SequenceEqual(new[] {"lg4", "cn\"$游ゴシック"}), string.Join("|", b.OutputLines));
    Check("builder values counted", Thrown(() => b.Add("Line", new double[] {1, 2})) is Tz37Exception);
    b.Dispose();
    Check("used after Dispose", Thrown(() => { var n = b.Count; }) is ObjectDisposedException);
    b.Dispose();

    Console.WriteLine("binding: " + passed + " passed, " + failed + " failed");
    return failed == 0 ? 0 : 1;
  }
}
