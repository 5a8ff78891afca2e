// Misuse, one row per mistake: the call, the exception a C# author catches, a part of its
// message, and what became of the model and the files. None may pass silently or change
// anything.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Threading;
using Xunit;

namespace Tz37.Tests {

public sealed class Case : IDisposable {
  public readonly string Dir = Support.Scratch();
  public readonly string File;          // an exchange file as the host writes it
  public readonly byte[] Bytes;
  public readonly Model M;              // read from File: Line, Text, Dim

  public Case() {
    Bytes = Support.Crlf(Support.Header() + Support.Selection);
    File = Support.Write(Dir, "ZAR_TEMP.TXT", Bytes);
    M = Model.Open(File);
  }

  public Line Line { get { return (Line)M[0]; } }
  public Text Text { get { return (Text)M[1]; } }
  public bool FileUntouched { get { return System.IO.File.ReadAllBytes(File).SequenceEqual(Bytes); } }

  public void Dispose() { M.Dispose(); }
}

public class MisuseTests {
  public sealed class Row {
    public string Name;
    public Action<Case> Call;
    public Type Expected;
    public string Message;
    public Func<Case, bool> After = c => true;  // the model and files afterwards
    public string Param;                         // ArgumentException.ParamName, when named
    public Status? Status;                       // the library's status, for its own failures
  }

  static bool ColUnchanged(Case c) { return c.Line.Att.Col == 3 && c.FileUntouched; }

  static readonly Row[] Rows = {
    // Files.
    new Row {Name = "missing file", Call = c => Model.Open(Path.Combine(c.Dir, "無い.zar")),
             Expected = typeof(Tz37IOException), Message = "no such file", Status = Tz37.Status.IO},
    new Row {Name = "a README is no exchange file",
             Call = c => Model.Open(Support.Write(c.Dir, "README.txt", Support.Crlf("Read me first.\nThe tool moves lines.\n\n0 0 1 1\n"))),
             Expected = typeof(Tz37FormatException), Message = "README.txt", Status = Tz37.Status.Format},
    new Row {Name = "text cut by a zero byte is damaged",
             Call = c => Model.Open(Support.Write(c.Dir, "cut.zar", c.Bytes.Take(c.Bytes.Length - 20).Concat(new byte[] {0}).Concat(c.Bytes.Skip(c.Bytes.Length - 19)).ToArray())),
             Expected = typeof(Tz37FormatException), Message = "cut.zar", Status = Tz37.Status.Format},
    new Row {Name = "NUL in a save path", Call = c => c.M.Save(c.File + "\0.new"),
             Expected = typeof(ArgumentException), Message = "NUL", After = c => c.FileUntouched && !System.IO.File.Exists(c.File + ".new")},
    new Row {Name = "save into a missing folder", Call = c => c.M.Save(Path.Combine(c.Dir, "無い", "a.zar")),
             Expected = typeof(Tz37IOException), Message = "無い", Status = Tz37.Status.IO},
    new Row {Name = "save over a folder", Call = c => c.M.Save(c.Dir),
             Expected = typeof(Tz37IOException), Message = "", Status = Tz37.Status.IO,
             After = c => Directory.Exists(c.Dir) && c.FileUntouched},
    // Values through the indexer: nothing converted that changes the value.
    new Row {Name = "2.5 into an integer", Call = c => c.Line["att.Col"] = 2.5,
             Expected = typeof(ArgumentException), Message = "2.5", After = ColUnchanged, Param = "att.Col"},
    new Row {Name = "string into an integer", Call = c => c.Line["att.Col"] = "3",
             Expected = typeof(ArgumentException), Message = "String", After = ColUnchanged},
    new Row {Name = "string into a number, whatever the culture", Call = c => {
               CultureInfo.CurrentCulture = new CultureInfo("de-DE");
               c.Line["x1"] = "1.5";
             }, Expected = typeof(ArgumentException), Message = "String", After = c => c.Line.X1 == 0},
    new Row {Name = "null into an integer", Call = c => c.Line["att.Col"] = null,
             Expected = typeof(ArgumentNullException), Message = "null", After = ColUnchanged},
    new Row {Name = "null into a text", Call = c => c.Text["st"] = null,
             Expected = typeof(ArgumentNullException), Message = "null", After = c => c.Text.St == "文字 あ"},
    new Row {Name = "long beyond an integer", Call = c => c.Line["att.Col"] = (1L << 40) + 3,
             Expected = typeof(ArgumentOutOfRangeException), Message = "1099511627779", After = ColUnchanged, Param = "att.Col"},
    new Row {Name = "NaN into an integer", Call = c => c.Line["att.Col"] = double.NaN,
             Expected = typeof(ArgumentException), Message = "NaN", After = ColUnchanged},
    new Row {Name = "bool into a number", Call = c => c.Line["x1"] = true,
             Expected = typeof(ArgumentException), Message = "Boolean", After = c => c.Line.X1 == 0},
    new Row {Name = "number into a text", Call = c => c.Text["st"] = 5,
             Expected = typeof(ArgumentException), Message = "Int32", After = c => c.Text.St == "文字 あ"},
    new Row {Name = "NUL in a text", Call = c => c.Text.St = "a\0b",
             Expected = typeof(ArgumentException), Message = "NUL", After = c => c.Text.St == "文字 あ"},
    new Row {Name = "unpaired surrogate in a text", Call = c => c.Text["st"] = "a\uD800",
             Expected = typeof(ArgumentException), Message = "surrogate", After = c => c.Text.St == "文字 あ"},
    // The library's ranges, named by field.
    new Row {Name = "layer 16", Call = c => c.Line.Att.Lay = 16,
             Expected = typeof(ArgumentOutOfRangeException), Message = "att.Lay", Param = "att.Lay", After = c => c.Line.Att.Lay == 2},
    new Row {Name = "layer -1 by name", Call = c => c.Line["att.Lay"] = -1,
             Expected = typeof(ArgumentOutOfRangeException), Message = "att.Lay", Param = "att.Lay", After = c => c.Line.Att.Lay == 2},
    new Row {Name = "layer group 16 by SetInteger", Call = c => c.Line.SetInteger("att.LGrp", 16),
             Expected = typeof(ArgumentOutOfRangeException), Message = "att.LGrp", Param = "att.LGrp", After = c => c.Line.Att.LGrp == 1},
    new Row {Name = "a column with one layer out of range changes nothing", Call = c => c.M.SetIntegers("att.Lay", new[] {5, 99, 5}),
             Expected = typeof(ArgumentOutOfRangeException), Message = "att.Lay", Param = "att.Lay",
             After = c => c.M.GetIntegers("att.Lay").SequenceEqual(new[] {2, 2, 2})},
    new Row {Name = "a column of the wrong length", Call = c => c.M.SetIntegers("att.Col", new[] {5, 5}),
             Expected = typeof(ArgumentException), Message = "2 entries for 3", After = ColUnchanged, Param = "values"},
    // Fields and entities.
    new Row {Name = "a field the kind lacks", Call = c => c.Line.GetNumber("cr"),
             Expected = typeof(KeyNotFoundException), Message = "cr"},
    new Row {Name = "a field the kind lacks, by the indexer", Call = c => { var v = c.Text["x9"]; },
             Expected = typeof(KeyNotFoundException), Message = "x9"},
    new Row {Name = "a field of another type", Call = c => c.Line.GetText("x1"),
             Expected = typeof(InvalidOperationException), Message = "x1"},
    new Row {Name = "entity index out of range", Call = c => { var e = c.M[3]; },
             Expected = typeof(ArgumentOutOfRangeException), Message = "3"},
    new Row {Name = "a kind that is none", Call = c => c.M.CountOf("Lines"),
             Expected = typeof(ArgumentException), Message = "Lines"},
    new Row {Name = "an entity of another model", Call = c => {
               using (var other = Model.FromBytes(c.Bytes)) c.M.SendOne(other[0]);
             }, Expected = typeof(ArgumentException), Message = "another model", After = c => c.M.OutputLines.Count == 0},
    new Row {Name = "too few values for a line", Call = c => c.M.Add("Line", new double[] {1, 2}),
             Expected = typeof(ArgumentException), Message = "", After = c => c.M.Count == 3},
    new Row {Name = "override values not 8", Call = c => c.M.SendAll(false, new[] {1, 2, 3}),
             Expected = typeof(ArgumentException), Message = "8", After = c => c.M.OutputLines.Count == 0},
    // Calls out of order.
    new Row {Name = "Replace twice", Call = c => {
               c.M.Replace(e => true);
               c.M.Replace(e => true);
             }, Expected = typeof(Tz37Exception), Message = "", Status = Tz37.Status.Misuse,
             After = c => c.M.OutputLines.Count(l => l == "hd") == 1 && c.M.OutputLines.Count(l => l == "0 0 10 5") == 1},
    new Row {Name = "output lines while streaming", Call = c => {
               c.M.StreamTo(c.File);
               c.M.Replace(e => true);
               var lines = c.M.OutputLines;
             }, Expected = typeof(InvalidOperationException), Message = "streamed", After = c => c.FileUntouched},
    new Row {Name = "a move beyond a double", Call = c => {
               c.Line.X1 = 1e308;
               c.M.Move(1e308, 0);
             }, Expected = typeof(ArgumentOutOfRangeException), Message = "",
             After = c => c.Line.X1 == 1e308 && c.Line.X2 == 10 && c.Text.X1 == 1},
    new Row {Name = "a move by NaN", Call = c => c.M.Move(double.NaN, 0),
             Expected = typeof(ArgumentOutOfRangeException), Message = "dx", After = c => c.Line.X2 == 10},
    new Row {Name = "a model used after Dispose", Call = c => {
               c.M.Dispose();
               var n = c.M.Count;
             }, Expected = typeof(ObjectDisposedException), Message = ""},
    new Row {Name = "cancelled before the send", Call = c => {
               var cts = new CancellationTokenSource();
               cts.Cancel();
               c.M.Replace(e => true, cts.Token);
             }, Expected = typeof(OperationCanceledException), Message = "", After = c => c.M.OutputLines.Count == 0},
  };

  // A 1.4.0 tool catches Tz37Exception around Open, Replace and Save, a newer one
  // IOException: both see every failure that is no fault of the calling code, and neither
  // swallows a caller's fault (those are the Argument... and lookup exceptions).
  [Fact]
  public void LibraryFailuresAreTz37ExceptionsAndIOExceptionsCallersFaultsNeither() {
    foreach (Row row in Rows) {
      bool library = typeof(Tz37Exception).IsAssignableFrom(row.Expected);
      CultureInfo culture = CultureInfo.CurrentCulture;
      using (var c = new Case()) {
        bool asTz37 = false, asIO = false;
        try {
          row.Call(c);
        } catch (Tz37Exception e) {
          asTz37 = true;
          asIO = e is IOException;
          Assert.NotEqual(Tz37.Status.Ok, e.Status);
        } catch (Exception) {
        }
        CultureInfo.CurrentCulture = culture;
        Assert.True(library == asTz37, row.Name + ": caught as Tz37Exception: " + asTz37);
        Assert.True(library == asIO, row.Name + ": an IOException: " + asIO);
      }
    }
  }

  public static IEnumerable<object[]> Names() { return Rows.Select(r => new object[] {r.Name}); }

  [Theory]
  [MemberData(nameof(Names))]
  public void IsRefusedWithNothingChanged(string name) {
    Row row = Rows.Single(r => r.Name == name);
    CultureInfo culture = CultureInfo.CurrentCulture;
    using (var c = new Case()) {
      Exception e = Record.Exception(() => row.Call(c));
      CultureInfo.CurrentCulture = culture;
      Assert.True(e != null, name + ": nothing was thrown");
      Assert.True(row.Expected.IsInstanceOfType(e), name + ": " + e.GetType() + ": " + e.Message);
      Assert.Contains(row.Message, e.Message);
      if (row.Param != null) Assert.Equal(row.Param, ((ArgumentException)e).ParamName);
      // A failure of the library carries its status.
      if (e.GetType().Namespace == "Tz37") Assert.IsAssignableFrom<ITz37Exception>(e);
      if (row.Status != null) Assert.Equal(row.Status, ((ITz37Exception)e).Status);
      Assert.True(row.After(c), name + ": the model or the files changed");
    }
  }
}

}
