#!/usr/bin/env python3
"""The chapter and word checks of the release guides, on small guides that show each fault,
and on the repository's own two guides (which must pass)."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_package import (REPO, STATEMENTS, check_guide_chapters,  # noqa: E402
                           check_guide_words, read_app_source)


def guide(contents, headings, body=""):
    """A guide with the given contents entries and headings (number, title)."""
    lines = ["tz37 guide", "==========", "", "Contents"]
    lines += [f"  {n}. {t}" for n, t in contents]
    lines += ["", ""]
    for n, t in headings:
        title = f"{n}. {t}"
        lines += [title, "-" * len(title), "", "Text.", ""]
    return "\n".join(lines) + body


FULL = [(1, "One"), (2, "Two"), (3, "Three")]


class GuideChapters(unittest.TestCase):
    def test_faults(self):
        cases = [
            # name, guides, a word every problem list must hold
            ("whole pair", {"ja": guide(FULL, FULL), "en": guide(FULL, FULL)}, None),
            # The 1.3.0 Japanese guide: chapters cut away from the text, contents left short.
            ("cut guide", {"ja": guide(FULL[:2], [(3, "Three")]), "en": guide(FULL, FULL)},
             "has no heading"),
            ("heading missing", {"ja": guide(FULL, FULL[:2])}, "chapter 3"),
            ("heading not in the contents", {"ja": guide(FULL[:2], FULL)}, "not in the contents"),
            ("title differs", {"ja": guide(FULL, [(1, "One"), (2, "Deux"), (3, "Three")])},
             "Deux"),
            ("headings out of order", {"ja": guide(FULL, [FULL[0], FULL[2], FULL[1]])}, "order"),
            ("no contents", {"ja": "1. One\n------\n"}, "no contents"),
            ("reference to no chapter",
             {"en": guide(FULL, FULL, "See section 4.\n")}, "chapter 4"),
            ("Japanese reference to no chapter",
             {"ja": guide(FULL, FULL, "（6 章）をご覧ください。\n")}, "chapter 6"),
            ("languages differ", {"ja": guide(FULL[:2], FULL[:2]), "en": guide(FULL, FULL)},
             "different chapters"),
        ]
        for name, guides, word in cases:
            with self.subTest(name):
                found = check_guide_chapters(guides)
                if word is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(found and any(word in p for p in found), found)

    def test_references_that_exist_pass(self):
        text = guide(FULL, FULL, "see section 2, and（3 章）, 1 章をご覧ください。\n")
        self.assertEqual(check_guide_chapters({"g": text}), [])

    def test_the_repository_guides(self):
        guides = {}
        for name in ("README-ja.txt", "README-en.txt"):
            with open(os.path.join(REPO, "docs", name), encoding="utf-8") as f:
                guides[name] = f.read()
        self.assertEqual(check_guide_chapters(guides), [])
        self.assertEqual(check_guide_words(guides, read_app_source()), [])


# A small table of wordings in the dialog's form, and guides that quote it.
SOURCE = """
struct TStatusWordings {
  std::u16string_view redraw = u"図形 {n} 個を変更します";
  std::u16string_view blocks = u"ブロック {b} 個は書き戻しません";
  std::u16string_view damaged = u"ZAR_TEMP.TXT が壊れています\\nＯＫを押しても図形は変わりません";
};
"""
JA_STATEMENTS = STATEMENTS["blocks"][0] + "\n" + STATEMENTS["texts"][0] + "\n"
EN_STATEMENTS = STATEMENTS["blocks"][1] + "\n" + STATEMENTS["texts"][1] + "\n"
JA = ("目次\n\n     図形 3,118 個を変更します\n     ブロック 2 個は書き戻しません\n"
      "■「ZAR_TEMP.TXT が壊れています」「ＯＫを押しても図形は変わりません」\n" + JA_STATEMENTS)
EN = ('     図形 1 個を変更します          1 entity will be recoloured\n'
      '"ブロック 12,345 個は書き戻しません" (blocks)\n'
      '"ZAR_TEMP.TXT が壊れています" and "ＯＫを押しても図形は変わりません"\n' + EN_STATEMENTS)


class GuideWords(unittest.TestCase):
    def test_faults(self):
        cases = [
            ("whole pair", {"ja": JA, "en": EN}, None),
            ("a 1.4.0 form", {"ja": JA + "「3,118 個を変更、ブロック 2 個は対象外」\n"},
             "cannot show"),
            ("a count the dialog does not group so", {"en": EN + '"図形 3118 個を変更します"\n'},
             "cannot show"),
            ("an indented example of an old form", {"ja": JA + "     変更 3 個、対象外 1 個\n"},
             "cannot show"),
            ("a wording left unexplained", {"en": EN.replace("ブロック 12,345", "Block 12,345")},
             "ブロック {b} 個は書き戻しません"),
            ("an old word", {"en": EN + "Blocks are left out.\n"}, "left out"),
            ("the statement on texts missing", {"ja": JA.replace(STATEMENTS["texts"][0], "")},
             "texts"),
            ("an old form wrapped onto the next line",
             {"ja": JA + "「3,118 個を変更、ブロック 2 個は\n  対象外」\n"}, "cannot show"),
            ("the statement wrapped still counts",
             {"ja": JA.replace("どうなるかは、", "どうなるかは、\n  "), "en": EN}, None),
            ("said more often in one language", {"ja": JA + JA_STATEMENTS, "en": EN},
             "unequally"),
            ("no table in the source", {"ja": JA}, "no table"),
        ]
        for name, guides, word in cases:
            with self.subTest(name):
                found = check_guide_words(guides, "" if word == "no table" else SOURCE)
                if word is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(found and any(word in p for p in found), found)


if __name__ == "__main__":
    unittest.main()
