#!/usr/bin/env python3
"""The chapter check of the release guides, on small guides that show each fault, and on the
repository's own two guides (which must pass)."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from check_package import REPO, check_guide_chapters  # noqa: E402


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


if __name__ == "__main__":
    unittest.main()
