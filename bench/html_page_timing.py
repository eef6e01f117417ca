#!/usr/bin/env python3
"""Times exported web pages in headless Chromium: the open (navigation to the first frame drawn after the load
event), filters as typed (the input to the second frame after it, so the table's layout is counted), the first one
the moment the page is open, and sorts by a click on a heading. Usage: html_page_timing.py PAGE.html...  Without Chromium it says so and succeeds."""

import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "browser"))
import devtools  # noqa: E402

# In-page: does something to the page, then waits for the second frame after it; answers the milliseconds and the
# rows shown.
MEASURE = """(async () => {
  const t0 = performance.now();
  %s;
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  return [performance.now() - t0, document.getElementById('shown').textContent];
})()"""
FILTER = ("(() => { const f = document.getElementById('filter'); f.value = %s; "
          "f.dispatchEvent(new Event('input')); })()")
CLICK = "document.querySelectorAll('thead th button')[%d].click()"
FILTERS = ["kurosawa", "velvet moon", "a", ""]


def measure(page, action):
    return page.evaluate(MEASURE % action)


def time_page(browser, path):
    page = browser.new_page(1280, 800)
    start = time.monotonic()
    page.open(path)
    opened = time.monotonic() - start
    shown = page.evaluate("document.getElementById('shown').textContent")
    megabytes = os.path.getsize(path) / 1e6
    print(f"page of {megabytes:.1f} MB: open {opened * 1000:.0f} ms (navigation to the first frame after load): {shown}")
    # Typed at once, the first filter folds the rows' text, which the page otherwise does when the browser is idle.
    milliseconds, shown = measure(page, FILTER % json.dumps(FILTERS[0]))
    print(f"  filter {json.dumps(FILTERS[0]):<14} {milliseconds:6.0f} ms, typed the moment the page is open")
    measure(page, FILTER % json.dumps(""))
    for term in FILTERS:
        milliseconds, shown = measure(page, FILTER % json.dumps(term))
        print(f"  filter {json.dumps(term):<14} {milliseconds:6.0f} ms: {shown}")
    headings = page.evaluate("Array.from(document.querySelectorAll('thead th'), (h) => h.textContent)")
    for heading in ("TITLE", "VALUE"):
        column = headings.index(heading)
        for turn in ("first click", "again"):
            milliseconds, _ = measure(page, CLICK % column)
            print(f"  sort by {heading:<6} {turn:<12} {milliseconds:6.0f} ms")
    page.call("Page.close")


def main():
    try:
        devtools.find_chromium()
    except devtools.BrowserMissing as missing:
        print("browser timings skipped:", missing)
        return 0
    with tempfile.TemporaryDirectory(prefix="kornix-timing-") as scratch:
        browser = devtools.Browser(os.path.join(scratch, "chromium.log"), timeout=120)
        try:
            for path in sys.argv[1:]:
                time_page(browser, path)
        finally:
            browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
