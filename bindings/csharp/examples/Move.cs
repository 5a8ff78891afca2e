// move: moves the selection by (DX, DY).
//
//   move DX DY [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity moved by (DX, DY), polylines whole, so that the host replaces the selection with
// the moved entities. A selection with block insertions is refused and the file left as
// the host wrote it: the library cannot send them back.
using System;
using System.Globalization;
using Tz37;

namespace Tz37Examples {

static class MoveTool {
  static readonly double[] Pow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

  // A number as the library reads one, strictly: leading spaces, at most one sign, digits
  // with at most one full stop, an optional exponent, nothing after. A number that lies
  // beyond a double (too big, or so small that it reads as 0) is refused.
  static bool ReadNumber(string s, out double v) {
    v = 0;
    int n = s.Length, i = 0;
    Func<int, bool> digit = k => k < n && s[k] >= '0' && s[k] <= '9';
    while (i < n && s[i] == ' ') ++i;
    int start = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, nonzero = false, point = false, exponent = false;
    ulong mantissa = 0;
    int count = 0, decimals = 0;
    for (; i < n && (digit(i) || (s[i] == '.' && !point)); ++i) {
      if (s[i] == '.') {
        point = true;
      } else {
        digits = true;
        nonzero = nonzero || s[i] != '0';
        if (++count <= 19) mantissa = mantissa * 10 + (ulong)(s[i] - '0');
        if (point) ++decimals;
      }
    }
    if (!digits) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
      exponent = true;
      ++i;
      if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
      if (!digit(i)) return false;
      while (digit(i)) ++i;
    }
    if (i != n) return false;
    bool negative = s[start] == '-';
    if (!exponent && count <= 19 && mantissa <= (1UL << 53) && decimals <= 22) {
      // Both exact doubles: one division rounds correctly, as the library does, whatever
      // the runtime's own parser does with the last digit.
      v = mantissa / Pow10[decimals];
      if (negative) v = -v;
      return true;
    }
    try {
      v = double.Parse(s.Substring(start), NumberStyles.AllowLeadingSign | NumberStyles.AllowDecimalPoint |
                                                NumberStyles.AllowExponent, CultureInfo.InvariantCulture);
    } catch (OverflowException) {
      return false;
    }
    return !double.IsInfinity(v) && (v != 0 || !nonzero);
  }
}

}
