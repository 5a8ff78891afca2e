// delete-texts: deletes the texts of the selection and keeps everything else.
//
//   delete-texts [FILE]
//
// Rewrites FILE (default: ZAR_TEMP.TXT beside this program) with "hd" and every selected
// entity but the texts, polylines whole: the host replaces the selection with what is
// sent, so the texts are gone. Dimensions keep their text, which is part of the dimension.
// A selection without a text is left as it is; one with block insertions is refused, as
// the library cannot send them back.
using Tz37;

namespace Tz37Examples {

static class DeleteTextsTool {
  static int Main(string[] args) {
    var t = new ExampleTool("delete-texts", "delete-texts [FILE]", 0);
    string[] values;
    int exit = t.Arguments(args, out values);
    if (exit >= 0) return exit;

    using (Model m = t.Read(out exit)) {
      if (m == null) return exit;
      if (m.CountOf(EntityKind.Text) == 0) return ExampleTool.Done;  // nothing to delete: the file stays
      if ((exit = t.RefuseBlocks(m)) >= 0) return exit;
      return t.Replace(m, e => !(e is Text));
    }
  }
}

}
