// The binding at work: typed entities and fields by name, columns, the sends and their
// cancellation, the 1.4.0 names, the kit and the answer read back, checked and drawn.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;
using System.Xml.Linq;
using Xunit;

namespace Tz37.Tests {

public class ModelTests {
  [Fact]
  public void TypedEntitiesReadAndWriteTheirFields() {
    using (var m = Model.FromBytes(Support.Crlf(Support.Selection))) {
      Assert.Equal(new[] {typeof(Line), typeof(Text), typeof(Dim)}, m.Entities.Select(e => e.GetType()));
      var line = (Line)m[0];
      var text = (Text)m[1];
      var dim = (Dim)m[2];
      Assert.Equal((0.0, 0.0, 10.0, 5.0), (line.X1, line.Y1, line.X2, line.Y2));
      Assert.Equal((1, 2, 3), (line.Att.LGrp, line.Att.Lay, line.Att.Col));
      Assert.Equal("文字 あ", text.St);
      Assert.Equal(EntityKind.Text, text.EntityKind);
      Assert.Equal("Text", text.Kind);
      Assert.Equal((3.0, 4.0, "5"), (dim.Lin.X2, dim.Lin.Y2, dim.Txt.St));

      line.X1 += 10;  // the reason typed fields exist: this did not compile in 1.4.0
      line.Att.Col = 7;
      dim.Lin.Att.Col = 4;
      text.St = "図面";
      Assert.Equal(10.0, line["x1"]);
      Assert.Equal(7, line["att.Col"]);
      Assert.Equal(4, dim.GetInteger("lin.att.Col"));
      Assert.Equal("図面", text.GetText("st"));

      // By name: the indexer gives the field's own type and takes exact values of others.
      line["x2"] = 12;          // an int into a number
      line["att.Lay"] = 5.0;    // a whole double into an integer
      line["att.Ltp"] = (byte)2;
      line["y2"] = 0.5m;
      Assert.Equal((12.0, 5, 2, 0.5), (line.X2, line.Att.Lay, line.Att.Ltp, line.Y2));
      Assert.IsType<double>(line["x2"]);
      Assert.IsType<int>(line["att.Lay"]);
      Assert.IsType<string>(text["st"]);

      m.ClearOutput();
      Assert.True(m.Replace(e => !(e is Text)));
      var lines = m.OutputLines;
      Assert.Equal("hd", lines[0]);
      Assert.Contains("lc7", lines);
      Assert.Contains("10 0 12 0.5", lines);
      Assert.DoesNotContain(lines, l => l.StartsWith("ch ", StringComparison.Ordinal));
    }
  }

  [Fact]
  public void ColumnsReadAndWriteEveryEntityAtOnce() {
    using (var m = Model.FromBytes(Support.Crlf(Support.Selection + "ci 1 2 3\n"))) {
      bool[] has;
      // The text's att.Col is its text colour, 2 when no "cn" set one.
      Assert.Equal(new[] {3, 2, 3, 3}, m.GetIntegers("att.Col", out has));
      Assert.True(has.All(h => h));
      Assert.Equal(new[] {0.0, 0, 0, 1}, m.GetNumbers("cx", out has));
      Assert.Equal(new[] {false, false, false, true}, has);
      m.SetIntegers("att.Col", new[] {5, 6, 7, 8}, new[] {true, false, false, true});
      Assert.Equal(new[] {5, 2, 3, 8}, m.Entities.Select(e => (int)e["att.Col"]));
      m.SetNumbers("cr", new[] {0.0, 0, 0, 9}, new[] {false, false, false, true});
      Assert.Equal(9.0, ((Circle)m[3]).Cr);
      Assert.Throws<ArgumentException>(() => m.SetIntegers("att.Col", new[] {1, 2, 3, 4}, new[] {true}));
    }
  }

  [Fact]
  public void AJapanesePathAndTextGoThroughOpenMoveReplaceAndSave() {
    string dir = Support.Scratch();
    string path = Support.Write(dir, "選択 1.zar", Support.Crlf(Support.Header() + "lg1\nly2\n0 0 1 1\nch 1 2 1 0 \"寸法 テキスト\n"));
    using (Model m = Model.Open(path)) {
      Assert.True(m.ReadInfo.Header && m.ReadInfo.Exchange && !m.ReadInfo.Cut);
      m.Move(10, -1);
      Assert.True(m.Replace(e => true));
      m.Save(path);
    }
    string got = Encoding.UTF8.GetString(File.ReadAllBytes(path));
    Assert.StartsWith("\uFEFFhd\r\nlg1\r\nly2\r\n", got);
    Assert.Contains("\r\n10 -1 11 0\r\n", got);
    Assert.EndsWith("ch 11 1 1 0 \"寸法 テキスト\r\n", got);
  }

  [Fact]
  public void OpenRefusesWhatIsNoExchangeFileUnlessAskedNotTo() {
    string dir = Support.Scratch();
    string readme = Support.Write(dir, "README.txt", Encoding.UTF8.GetBytes("About this tool\n0 0 1 1\n"));
    Assert.Throws<Tz37FormatException>(() => Model.Open(readme));
    using (Model m = Model.Open(readme, OpenOptions.Any)) {
      Assert.Equal(1, m.Count);
      Assert.False(m.ReadInfo.Exchange);
      Assert.Equal(1, m.ReadInfo.Skipped);
    }
    Assert.Equal(Encoding.UTF8.GetBytes("About this tool\n0 0 1 1\n"), File.ReadAllBytes(readme));
  }

  [Fact]
  public void ACancelledSendLeavesNoHdAndNoEntity() {
    using (var m = Model.FromBytes(Support.Crlf(Support.Selection)))
    using (var cts = new CancellationTokenSource()) {
      // The keep predicate runs before the send: cancelling there stops the send at its start.
      var e = Assert.Throws<OperationCanceledException>(() => m.Replace(x => {
        cts.Cancel();
        return true;
      }, cts.Token));
      Assert.Equal(cts.Token, e.CancellationToken);
      Assert.DoesNotContain("hd", m.OutputLines);
      Assert.DoesNotContain("0 0 10 5", m.OutputLines);
      // The token is the model's abort check only for that call.
      m.ClearOutput();
      Assert.True(m.Replace(x => true));
      Assert.Equal("hd", m.OutputLines[0]);
    }
  }

  [Fact]
  public void The140NamesStillWork() {
    var b = new Model();
    b.MojiCode = true;
    Assert.True(b.Utf8Output);
    int pl = b.PLineStart();
    b.Add("Line", new double[] {0, 0, 1, 0});
    b.Add("Line", new double[] {1, 0, 1, 1});
    b.PLineEnd();
    Assert.Equal(-1, b.Add("Circle", new double[] {0, 0, 0}));
    int t = b.Add("Text", new double[] {0, 0, 0, 1, 0}, "注記", new Attributes {LGrp = 1, Lay = 3, Col = 5});
    b.A_Col(6);
    b.A_Font("ＭＳ 明朝");
    int c = b.Add(EntityKind.Circle, new double[] {1, 2, 3});
    Assert.Equal((3, 2, pl, 3, "注記", 6), (b.Count - 1, t, b[0].GetInteger("CrvNo"), (int)b[2]["att.Lay"], b[2].GetText("st"), ((Circle)b[c]).Att.Col));
    Assert.Equal(1, b.CountOf("Circle"));
    Assert.Equal(2, b.CountOf(EntityKind.Line));
    b.Init();
    b.S_LGrp(4);
    b.S_Font("游ゴシック");
    b.SendLayer(3);
    Assert.Equal(new[] {"lg4", "cn\"$游ゴシック", "ly3"}, b.OutputLines);
    b.Dispose();
    Assert.Throws<ObjectDisposedException>(() => b.Count);
    b.Dispose();
  }

  [Fact]
  public void NumbersAndLayersParseInNoCulture() {
    CultureInfo culture = CultureInfo.CurrentCulture;
    try {
      CultureInfo.CurrentCulture = new CultureInfo("de-DE");
      Assert.Equal(1.5, Kit.ParseNumber("1.5"));
      Assert.Equal(-1000.0, Model.ParseNumber("-1e3"));
      foreach (string bad in new[] {"1,5", "", " 1", "1e", "nan", "inf", "12abc", "1\u00002", null})
        Assert.Null(Kit.ParseNumber(bad));
    } finally {
      CultureInfo.CurrentCulture = culture;
    }
    int g, l;
    Assert.True(Kit.TryParseLayer("2-a", out g, out l));
    Assert.Equal((2, 10), (g, l));
    foreach (string bad in new[] {"1", "10-0", "1-G", " 0-3", "0-3\0", null})
      Assert.False(Kit.TryParseLayer(bad, out g, out l), bad);
    Assert.Equal(("2-A", "F-0", "?-3", "1-?"), (Kit.FormatLayer(2, 10), Kit.FormatLayer(15, 0), Kit.FormatLayer(16, 3), Kit.FormatLayer(1, -1)));
  }

  [Fact]
  public void TheKitCountsWhatASendLeavesOutAndRefusesWithTheFileUntouched() {
    string dir = Support.Scratch();
    // A block insertion and a circle of radius 0 beside a line.
    byte[] bytes = Support.Crlf(Support.Header() + "0 0 1 1\nci 0 0 0\nBL 0 0 部品\n");
    string path = Support.Write(dir, "ZAR_TEMP.TXT", bytes);
    int exit;
    using (Model m = Kit.Open(path, out exit)) {
      Assert.Equal(-1, exit);
      LeftOut all = m.CountLeftOut();
      Assert.Equal((1, 1, 1, 2), (all.Blocks, all.DegenerateTotal, all.Degenerate(EntityKind.Circle), all.Total));
      Assert.False(m.CanSend());
      Assert.True(m.CanSend(e => e is Line));
      Assert.Equal((int)ExitCode.Refused, Kit.RefuseLeftOut(m));
      Assert.Equal(-1, Kit.RefuseLeftOut(m, e => e is Line));
    }
    Assert.Equal(bytes, File.ReadAllBytes(path));
    // The answer streamed and saved.
    using (Model m = Kit.Open(path, out exit)) {
      Assert.Equal((int)ExitCode.Done, Kit.SaveAnswer(m, path, e => e is Line));
    }
    string answer = Encoding.UTF8.GetString(File.ReadAllBytes(path));
    Assert.StartsWith("\uFEFFhd\r\n", answer);
    Assert.DoesNotContain("ci ", answer);
    Assert.Contains("\r\n0 0 1 1\r\n", Encoding.UTF8.GetString(File.ReadAllBytes(path)));
    // A missing file is a file error; a README is refused.
    Assert.Null(Kit.Open(Path.Combine(dir, "無い.TXT"), out exit));
    Assert.Equal((int)ExitCode.FileError, exit);
    Assert.Null(Kit.Open(Support.Write(dir, "README.txt", Encoding.UTF8.GetBytes("Hello\n")), out exit));
    Assert.Equal((int)ExitCode.Refused, exit);
    Assert.Equal(Path.Combine(AppContext.BaseDirectory, "ZAR_TEMP.TXT"), Kit.ExchangePath);
  }

  [Fact]
  public void TheAnswerIsReadBackCheckedAndDrawn() {
    string dir = Support.Scratch();
    string sel = Support.Write(dir, "ZAR_TEMP.TXT", Support.Crlf(Support.Header() + Support.Selection));
    using (Model m = Model.Open(sel)) {
      m.Replace(e => !(e is Text));
      m.Save(sel);
    }
    using (Model a = Model.ReadAnswer(sel)) {
      Assert.Equal(new[] {EntityKind.Line, EntityKind.Dim}, a.Entities.Select(e => e.EntityKind));
      Assert.Equal((10.0, 3), (((Line)a[0]).X2, ((Line)a[0]).Att.Col));
      var svg = XDocument.Parse(a.ToSvg());
      Assert.Equal("svg", svg.Root.Name.LocalName);
    }
    Assert.Empty(Answer.Check(sel));
    string bad = Support.Write(dir, "bad.zar", Support.Crlf("hd\nly1G\n0 0 1 1\nhd\n"));
    var findings = Answer.Check(bad);
    Assert.Contains(findings, f => f.Line == 2 && f.Severity == Severity.Error && f.Text == "ly1G");
    Assert.Contains(findings, f => f.Line == 4 && f.Severity == Severity.Error);
    Assert.All(findings, f => Assert.False(string.IsNullOrEmpty(f.Message)));
    Assert.Throws<Tz37IOException>(() => Answer.Check(Path.Combine(dir, "無い.zar")));
  }
}

}
