"""The recorded chart corpus: every chart is recomputed and compared byte for
byte with the JSON text recorded before (tests/tools/make_chart_corpus.py).
A change that does not mean to alter a chart must leave all of them equal."""
import gzip
import json
import pathlib
import sys

import pytest

import pellinorvane_engine as pe

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
import make_chart_corpus as corpus  # noqa: E402


def recorded():
    with gzip.open(corpus.CORPUS, "rt", encoding="utf-8") as lines:
        return [json.loads(line) for line in lines]


def test_corpus_charts_are_unchanged():
    engine = pe.Engine([corpus.DATA / "de405_2000_2030.bsp"])
    entries = recorded()
    assert len(entries) == 330
    assert [e["args"] for e in entries] == list(corpus.corpus_arguments())
    changed = [e["args"] for e in entries if corpus.chart_text(engine, e["args"]) != e["chart"]]
    assert not changed, f"{len(changed)} charts differ, first {changed[0]}"
