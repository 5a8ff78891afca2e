"""The package under test is this folder's source, against the shared library named by
TZ37_LIBRARY or, without it, the native preset build's."""
import os
import sys
from pathlib import Path

# Nothing compiled is left in the source tree.
sys.dont_write_bytecode = True
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "bindings" / "python"))
if "TZ37_LIBRARY" not in os.environ:
    os.environ["TZ37_LIBRARY"] = str(ROOT / "build" / "native" / "src" / "capi" / "libtz37.so.1")
