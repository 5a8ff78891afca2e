// The colour swap, as an author would write it with the binding: open the exchange file,
// read att.Col of every entity (one column), give every fifth entity the next colour, and
// replace the selection with every entity, streamed to the file and saved.
//
//   ColourSwap FILE            (TZ37_LIBRARY names libtz37.so when it is not beside it)
using System;
using Tz37;

static class ColourSwap {
  static int Main(string[] args) {
    if (args.Length != 1) {
      Console.Error.WriteLine("usage: ColourSwap FILE");
      return (int)ExitCode.BadArguments;
    }
    int exit;
    using (Model m = Kit.Open(args[0], out exit, OpenOptions.Any)) {
      if (m == null) return exit;
      int[] col = m.GetIntegers("att.Col");
      var which = new bool[col.Length];
      for (int i = 0; i < col.Length; i += 5) {
        col[i] = col[i] % 9 + 1;
        which[i] = true;
      }
      m.SetIntegers("att.Col", col, which);
      return Kit.SaveAnswer(m, args[0], null);
    }
  }
}
