#!/usr/bin/env python3
"""kornix-utility's web page in headless Chromium: the catalogue of films.csv and one of awkward.csv are
imported and exported with `export --html`, then opened, typed into, clicked and printed as a reader would.
Usage: html_page_test.py KORNIX_UTILITY OUTPUT_DIR. The screenshots and the browser's log stay in OUTPUT_DIR.
Exits 77 (skipped) only where no Chromium is installed."""

import csv
import decimal
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
PROFESSIONAL = 5

failures = []


def check(condition, what, seen=None):
    if not condition:
        failures.append(what + ("" if seen is None else f" (seen: {seen!r})"))


def exported_page(utility, directory, fixture, level=None):
    """A catalogue made of the fixture (at `level`, when given) and its page, written by export --html."""
    os.makedirs(directory)
    if level is not None:
        with open(os.path.join(directory, "VIDEOS.KXR"), "wb") as control:
            control.write(bytes([level] + [0] * 13))  # a new catalogue's control file: its level alone
    for command in (["import", os.path.join(HERE, fixture)], ["export", "--html", "page.html"]):
        subprocess.run([utility] + command, cwd=directory, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(directory, "page.html")


def fixture_rows(fixture):
    with open(os.path.join(HERE, fixture), newline="", encoding="utf-8") as source:
        return list(csv.DictReader(source))


def money(amount):
    return "${:,.2f}".format(amount)


def wait_for(page, expression, expected, what):
    """Waits (a few seconds at most) until the expression's value is the one expected."""
    deadline = time.monotonic() + 5
    while True:
        value = page.evaluate(expression)
        if value == expected or time.monotonic() > deadline:
            check(value == expected, what, value)
            return
        time.sleep(0.02)


def minutes(time_cell):
    """A running time of the fixture, "102" or "102 min"."""
    return int(time_cell.split()[0])


def column_of(page, heading):
    return page.evaluate(f"Array.from(document.querySelectorAll('thead th')).findIndex((h) => h.textContent === "
                         f"{heading!r})")


def cells(page, column):
    return page.evaluate(f"Array.from(document.querySelectorAll('#entries tbody tr'), "
                         f"(r) => r.cells[{column}].textContent)")


SHOWN = "document.getElementById('shown').textContent"
TYPE_INTO_FILTER = "document.getElementById('filter').focus()"
CLEAR_FILTER = ("(() => { const f = document.getElementById('filter'); f.value = ''; "
                "f.dispatchEvent(new Event('input')); })()")
# WCAG's contrast ratio of an element's text colour against a background colour.
CONTRAST = """((selector, backgroundOf) => {
  const channels = (colour) => colour.match(/[\\d.]+/g).slice(0, 3).map(Number);
  const luminance = (colour) => {
    const [r, g, b] = channels(colour).map((c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const element = document.querySelector(selector);
  const text = luminance(getComputedStyle(element).color);
  const back = luminance(getComputedStyle(document.querySelector(backgroundOf)).backgroundColor);
  return (Math.max(text, back) + 0.05) / (Math.min(text, back) + 0.05);
})"""


def test_films(browser, page_path, output):
    films = fixture_rows("films.csv")
    total = sum(decimal.Decimal(film["VALUE"]) for film in films)
    page = browser.new_page(1280, 800)
    page.open(page_path)
    page.screenshot(os.path.join(output, "films-1280x800.png"))

    # The rows, in entry order, under the catalogue's labels.
    title = column_of(page, "TITLE")
    check(cells(page, title) == [film["TITLE"] for film in films], "the rows are the films in entry order")
    check(cells(page, 0) == [str(n) for n in range(1, len(films) + 1)], "the ENTRY column numbers them")
    check(page.evaluate(SHOWN) == f"{len(films)} entries shown, total value {money(total)}",
          "the count and total of every row", page.evaluate(SHOWN))
    check(page.evaluate("performance.getEntriesByType('resource').length") == 0, "the page loads nothing else")

    # The summary: decades of YEAR, value by director, the ten most valuable tapes.
    decades = {}
    for film in films:
        decades[film["YEAR"][:3] + "0s"] = decades.get(film["YEAR"][:3] + "0s", 0) + 1
    bars = page.evaluate("Array.from(document.querySelectorAll('.summary figure'), (f) => "
                         "[f.querySelector('figcaption').textContent, Array.from(f.querySelectorAll('rect title'), "
                         "(t) => t.textContent)])")
    captions = [caption for caption, _ in bars]
    check(captions == ["Entries by decade of YEAR", "Value by DIRECTOR", "The 10 most valuable tapes"],
          "the three charts", captions)
    if len(bars) == 3:
        shown_decades = dict(bar.split(": ") for bar in bars[0][1])
        check(all(shown_decades.get(d) == str(n) for d, n in decades.items()), "the decades' counts", shown_decades)
        by_value = sorted(films, key=lambda film: -decimal.Decimal(film["VALUE"]))[:10]
        check(bars[2][1] == [f"{film['TITLE']}: {money(decimal.Decimal(film['VALUE']))}" for film in by_value],
              "the ten most valuable tapes, highest first", bars[2][1])
        directors = {}
        for film in films:
            directors[film["DIRECTOR"]] = directors.get(film["DIRECTOR"], 0) + decimal.Decimal(film["VALUE"])
        best = max(directors.items(), key=lambda item: item[1])
        check(bars[1][1][0] == f"{best[0]}: {money(best[1])}", "the director of the most value first", bars[1][1])

    # A filter typed into the search box: case and accents aside, on every field.
    page.evaluate(TYPE_INTO_FILTER)
    page.type_text("KUBRICK")
    kubrick = [film for film in films if film["DIRECTOR"] == "Stanley Kubrick"]
    kubrick_total = sum(decimal.Decimal(film["VALUE"]) for film in kubrick)
    wait_for(page, SHOWN, f"{len(kubrick)} of {len(films)} entries shown, total value {money(kubrick_total)}",
             "the count and total of the rows the filter leaves")
    check(cells(page, title) == [film["TITLE"] for film in kubrick], "a typed filter leaves Kubrick's films")
    page.evaluate(CLEAR_FILTER)
    page.type_text("amelie tautou")
    wait_for(page, f"Array.from(document.querySelectorAll('#entries tbody tr'), (r) => r.cells[{title}].textContent)"
             ".join('|')", "Amélie", "accents and letter case do not matter, every word must be found")
    page.evaluate(CLEAR_FILTER)
    wait_for(page, "document.querySelectorAll('#entries tbody tr').length", len(films), "a cleared filter")

    # Sorting by a click on a heading, again the other way; TIME sorts as numbers.
    page.click("thead th:nth-child(%d) button" % (column_of(page, "VALUE") + 1))
    page.next_frame()
    values = [decimal.Decimal(v) for v in cells(page, column_of(page, "VALUE"))]
    check(values == sorted(values), "a click on VALUE sorts by value", values)
    check(page.evaluate("document.querySelectorAll('th[aria-sort]').length") == 1, "one heading is sorted")
    check(page.evaluate("document.querySelector('th[aria-sort]').textContent") == "VALUE", "VALUE is sorted")
    check(page.evaluate("document.querySelector('th[aria-sort]').getAttribute('aria-sort')") == "ascending",
          "aria-sort says ascending")
    page.click("thead th[aria-sort] button")
    page.next_frame()
    values = [decimal.Decimal(v) for v in cells(page, column_of(page, "VALUE"))]
    check(values == sorted(values, reverse=True), "a second click sorts the other way", values)
    check(page.evaluate("document.querySelector('th[aria-sort]').getAttribute('aria-sort')") == "descending",
          "aria-sort says descending")
    time_column = column_of(page, "TIME")
    page.click("thead th:nth-child(%d) button" % (time_column + 1))
    page.next_frame()
    times = cells(page, time_column)
    check(times == sorted(times, key=minutes), "TIME sorts as numbers (\"87\" before \"102 min\"), not as text", times)
    page.evaluate(TYPE_INTO_FILTER)
    page.type_text("crime")
    crime = sorted((film for film in films if film["TYPE"] == "Crime"), key=lambda film: minutes(film["TIME"]))
    wait_for(page, f"Array.from(document.querySelectorAll('#entries tbody tr'), (r) => r.cells[{title}].textContent)"
             ".join('|')", "|".join(film["TITLE"] for film in crime), "a filter keeps the sort order")
    page.evaluate(CLEAR_FILTER)
    page.next_frame()

    # Accessibility: language, headings, labelled search box, contrast.
    check(page.evaluate("document.documentElement.lang") == "en", "the page says its language")
    check(page.evaluate("Array.from(document.querySelectorAll('thead th')).every((h) => h.scope === 'col')"),
          "every heading has scope col")
    check(page.evaluate("document.getElementById('filter').labels[0].textContent") == "Search every field",
          "the search box is labelled")
    for selector, background in (("thead th", "thead th"), ("tbody td", "body"), (".search label", "body"),
                                 ("#shown", "body")):
        ratio = page.evaluate(CONTRAST + f"({selector!r}, {background!r})")
        check(ratio >= 4.5, f"contrast of {selector}", ratio)

    # Printed: no search box, the headings repeated on every page.
    page.call("Emulation.setEmulatedMedia", {"media": "print"})
    check(page.evaluate("getComputedStyle(document.querySelector('form.search')).display") == "none",
          "no search box in print")
    check(page.evaluate("getComputedStyle(document.querySelector('#entries thead')).display") == "table-header-group",
          "the headings repeat on every printed page")
    pdf = page.call("Page.printToPDF", {})
    check(len(pdf.get("data", "")) > 1000, "the page prints")
    page.call("Emulation.setEmulatedMedia", {"media": ""})

    # Without JavaScript: the whole table, no search box, no sorting buttons.
    quiet = browser.new_page(1280, 800)
    quiet.call("Emulation.setScriptExecutionDisabled", {"value": True})
    quiet.open(page_path, scripts=False)
    quiet.screenshot(os.path.join(output, "films-without-javascript.png"))
    check(cells(quiet, title) == [film["TITLE"] for film in films], "without JavaScript: every row")
    check(quiet.evaluate("document.querySelector('form.search').offsetParent") is None,
          "without JavaScript: no search box")
    check(quiet.evaluate("document.querySelectorAll('thead button').length") == 0, "without JavaScript: no buttons")
    check(quiet.evaluate(SHOWN) == f"{len(films)} entries, total value {money(total)}",
          "without JavaScript: the count and total", quiet.evaluate(SHOWN))


def test_awkward(browser, page_path, output):
    rows = [row for row in fixture_rows("awkward.csv") if row["STATUS"] == "2"]
    page = browser.new_page(1280, 800)
    page.open(page_path)
    page.screenshot(os.path.join(output, "awkward.png"))
    title, stars, director = (column_of(page, heading) for heading in ("TITLE", "STAR(s)", "DIRECTOR"))
    check(cells(page, title) == [row["TITLE"] for row in rows], "titles show as the characters typed, "
          "a deleted entry left out", cells(page, title))
    check(cells(page, stars) == [row["STAR(s)"] for row in rows], "quotes and ampersands show as typed")
    check(cells(page, director) == [row["DIRECTOR"] for row in rows], "markup in a field shows as text")
    check(page.evaluate("typeof window.injected") == "undefined", "no field's markup ran")
    check(page.evaluate("document.querySelectorAll('#entries script, #entries img, .summary script').length") == 0,
          "no element came from a field")
    page.evaluate(TYPE_INTO_FILTER)
    page.type_text("ete")
    wait_for(page, f"Array.from(document.querySelectorAll('#entries tbody tr'), (r) => r.cells[{title}].textContent)"
             ".join('|')", "L'ÉTÉ MEURTRIER", "ete finds ÉTÉ")
    page.evaluate(CLEAR_FILTER)
    page.type_text("&amp;")
    wait_for(page, "document.querySelectorAll('#entries tbody tr').length", 1, "&amp; finds the title that holds it")
    page.evaluate(CLEAR_FILTER)
    page.type_text('&"quoted')  # the end of a TITLE and the start of the STAR(s) beside it
    wait_for(page, "document.querySelectorAll('#entries tbody tr').length", 0, "no term is found across two cells")


MANY = 1000  # rows enough that the table takes them a screenful at a time


def many_rows_fixture(directory):
    """A CSV of MANY made-up entries, every seventh by the same director."""
    directors = ("Lang", "Lean", "Ford", "Hawks", "Ozu", "Ray", "Wise")
    path = os.path.join(directory, "many.csv")
    with open(path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        writer.writerow(["TITLE", "DIRECTOR", "VALUE"])
        for n in range(1, MANY + 1):
            writer.writerow([f"Film {n:04}", directors[n % 7], f"{n % 50}.25"])
    return path


def test_many_rows(browser, page_path):
    page = browser.new_page(1280, 800)
    page.open(page_path)
    rows = "document.querySelectorAll('#entries tbody tr').length"
    first = page.evaluate(rows)
    check(0 < first < MANY, "a long table takes the rows that fill the window first", first)
    check(page.evaluate(SHOWN).startswith(f"{MANY:,} entries shown"), "the count is of every row all the same")
    check(page.evaluate("document.getElementById('more').hidden") is False, "a line says there are more rows")
    page.evaluate("window.scrollTo(0, document.body.scrollHeight)")
    page.next_frame()
    page.next_frame()
    check(page.evaluate(rows) > first, "scrolling down brings more rows", page.evaluate(rows))
    page.evaluate(TYPE_INTO_FILTER)
    page.type_text("hawks")
    wanted = sum(1 for n in range(1, MANY + 1) if n % 7 == 3)
    wait_for(page, SHOWN + ".split(' ')[0]", str(wanted), "a filter counts every row it leaves")
    page.evaluate(CLEAR_FILTER)
    page.next_frame()
    page.call("Page.printToPDF", {})
    check(page.evaluate(rows) == MANY, "the printed page holds every row", page.evaluate(rows))


def main():
    utility, output = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    try:
        devtools.find_chromium()
    except devtools.BrowserMissing as missing:
        print("skipped:", missing)
        return SKIPPED
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kornix-page-") as work:
        films = exported_page(utility, os.path.join(work, "films"), "films.csv", PROFESSIONAL)
        awkward = exported_page(utility, os.path.join(work, "awkward"), "awkward.csv")
        many = exported_page(utility, os.path.join(work, "many"), many_rows_fixture(work))
        browser = devtools.Browser(os.path.join(output, "chromium.log"))
        try:
            test_films(browser, films, output)
            test_awkward(browser, awkward, output)
            test_many_rows(browser, many)
        finally:
            browser.close()
    for failure in failures:
        print("FAILED:", failure)
    print("screenshots in", output)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
