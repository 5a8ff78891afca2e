// move: moves the selection by (DX, DY).
//
//   move DX DY [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity moved by (DX, DY), polylines whole, so that the host replaces the selection with
// the moved entities. A selection with block insertions is refused and the file left as
// the host wrote it: the library cannot send them back.
using System;
using Tz37;

namespace Tz37Examples {

static class MoveTool {
  static int Main(string[] args) {
    var t = new ExampleTool("move", "move DX DY [FILE]", 2);
    string[] values;
    int exit = t.Arguments(args, out values);
    if (exit >= 0) return exit;
    var d = new double[2];
    for (int k = 0; k < 2; ++k) {
      if (!ReadNumber(values[k], out d[k]))
        return t.Fail(ExampleTool.BadArguments, (k == 0 ? "DX" : "DY") + " '" + values[k] + "' is not a number");
    }

    using (Model m = t.Read(out exit)) {
      if (m == null) return exit;
      if (m.Count == 0) return ExampleTool.Done;  // nothing selected: the file stays
      if ((exit = t.RefuseBlocks(m)) >= 0) return exit;
      m.Move(d[0], d[1]);
      return t.Replace(m, e => true);
    }
  }

  // A number as the C++ example reads one: leading spaces, which a shell may leave, then the
  // tool kit's strict number.
  static bool ReadNumber(string s, out double v) {
    double? n = Model.ParseNumber(s.TrimStart(' '));
    v = n ?? 0;
    return n.HasValue;
  }
}

}
