#include "utility/html/html_page_assets.h"

namespace kornix::utility {

// Dark text on white and white on a dark blue keep a contrast above 7:1; the bars stay above 4.5:1 on white.
const std::string_view PageStyle = R"CSS(
:root { color-scheme: light; }
body { margin: 1.5rem; font: 15px/1.4 system-ui, "DejaVu Sans", sans-serif; color: #1a1a1a; background: #fff; }
h1 { margin: 0; font-size: 1.6rem; }
.lead { margin: .2rem 0 1rem; color: #333; }
.summary { display: grid; grid-template-columns: repeat(auto-fit, minmax(300px, 1fr)); gap: 1rem 2rem;
  margin-bottom: 1.5rem; }
figure { margin: 0; }
figcaption { font-weight: 600; margin-bottom: .3rem; }
.chart { width: 100%; height: auto; font-size: 12.5px; }
.chart text { fill: #1a1a1a; }
.chart .bar { fill: #1f5f8b; }
.note { margin: .2rem 0 0; font-size: .85rem; color: #444; }
.search { margin: 0 0 .5rem; }
.search label { font-weight: 600; margin-right: .5rem; }
.search input { font: inherit; padding: .3rem .5rem; width: min(28rem, 90%); border: 1px solid #555;
  border-radius: 3px; }
.search input:focus { outline: 3px solid #1f5f8b; outline-offset: 1px; }
.shown { margin: 0 0 .5rem; color: #333; }
.table-wrap { overflow-x: auto; }
table { border-collapse: collapse; table-layout: fixed; width: 100%; }
caption { text-align: left; position: absolute; left: -10000px; }
th, td { padding: .25rem .45rem; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
td { white-space: pre-line; border-bottom: 1px solid #ddd; }
td.n { text-align: right; }
th { background: #1b3a57; color: #fff; font-weight: 600; }
th button { all: inherit; cursor: pointer; padding: 0; width: 100%; }
th button:focus-visible { outline: 3px solid #ffbf47; }
th[aria-sort=ascending] button::after { content: " \25B2"; }
th[aria-sort=descending] button::after { content: " \25BC"; }
tbody tr:nth-child(even) { background: #f3f6f9; }
/* The rows as written stay out of the layout where the script will show them in a table body of its own. */
.js #entries tbody:not(.rows) { display: none; }
.more { color: #333; font-style: italic; }
@media print {
  body { margin: 0; font-size: 8pt; }
  .search, .more { display: none !important; }
  .summary { break-inside: avoid; }
  .table-wrap { overflow: visible; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  th { background: none; color: #000; border-bottom: 2px solid #000; }
  th[aria-sort] button::after { content: none; }
  tbody tr:nth-child(even) { background: none; }
}
)CSS";

// The rows are the table's own: the script takes them out of the page and keeps them, with each row's text folded
// for the search (letter case and accents dropped) and each column's sort order worked out the first time it is
// asked for. Of the rows to show it puts into the table what fills the window and a screen more, and more as the
// reader scrolls down (all of them to print): a browser lays out a table of 100,000 rows in many seconds, and
// would at every key.
const std::string_view PageScript = R"JS(
(() => {
  'use strict';
  const Step = 200;  // rows put into the table at a time, as the reader scrolls down to them
  const table = document.getElementById('entries');
  const search = document.querySelector('form.search');
  const filter = document.getElementById('filter');
  const shown = document.getElementById('shown');
  const more = document.getElementById('more');
  const headings = Array.from(table.tHead.rows[0].cells);
  const written = table.tBodies[0];
  const rows = Array.from(written.rows);
  const values = rows.map((row) => Number(row.dataset.value || 0));
  let body = document.createElement('tbody');
  body.className = 'rows';
  written.replaceWith(body);
  const money = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const count = new Intl.NumberFormat('en-US');

  const marks = /\p{M}/gu;
  const fold = (text) => {
    const lower = text.toLowerCase();
    return /[^\x00-\x7f]/.test(lower) ? lower.normalize('NFD').replace(marks, '') : lower;
  };

  // Each row's text folded: its cells stand on lines of their own, so no term (which holds no blank) matches
  // across two cells.
  const texts = new Array(rows.length);
  let folded = 0;
  const foldUpTo = (end) => {
    for (; folded < end; folded++) texts[folded] = fold(rows[folded].textContent);
  };
  const rowTexts = () => {
    foldUpTo(rows.length);
    return texts;
  };
  // Folded a few thousand rows at a time from the start, between the browser's other work, so that a search typed
  // soon after the page opens finds most of them done.
  const foldSome = () => {
    foldUpTo(Math.min(rows.length, folded + 4000));
    if (folded < rows.length) setTimeout(foldSome, 0);
  };

  // In a column of numbers a cell that opens with a number ("102", "102 min", "1994?") sorts by it, before the
  // cells of text; empty cells come last.
  const leadingNumber = /^\s*([+-]?(\d+\.?\d*|\.\d+))/;
  const compareKeys = (a, b) => {
    if (a.kind !== b.kind) return a.kind - b.kind;
    if (a.number !== b.number) return a.number - b.number;
    return a.text < b.text ? -1 : a.text > b.text ? 1 : 0;
  };
  const keyOf = (text, numeric) => {
    const folded = fold(text.trim());
    const number = numeric ? leadingNumber.exec(text) : null;
    if (number) return { kind: 0, number: Number(number[1]), text: folded };
    return { kind: folded === '' ? 2 : 1, number: 0, text: folded };
  };
  // Each column's rank of every row: equal cells share a rank.
  const ranks = [];
  const ranksOf = (column) => {
    if (!ranks[column]) {
      const numeric = headings[column].dataset.type === 'number';
      const keys = rows.map((row) => keyOf(row.cells[column].textContent, numeric));
      const byKey = rows.map((_, i) => i).sort((a, b) => compareKeys(keys[a], keys[b]) || a - b);
      const rank = new Int32Array(rows.length);
      for (let k = 1; k < byKey.length; k++) {
        rank[byKey[k]] = rank[byKey[k - 1]] + (compareKeys(keys[byKey[k - 1]], keys[byKey[k]]) === 0 ? 0 : 1);
      }
      ranks[column] = rank;
    }
    return ranks[column];
  };

  let order = rows.map((_, i) => i);
  let sortColumn = 0;
  let ascending = true;
  let terms = [];
  let list = order;  // the rows to show, in order
  let placed = 0;  // of them in the table

  const place = (upTo) => {
    const end = Math.min(list.length, upTo);
    if (end > placed) {
      const added = document.createDocumentFragment();
      for (let k = placed; k < end; k++) added.appendChild(rows[list[k]]);
      body.appendChild(added);
      placed = end;
    }
    more.hidden = placed >= list.length;
    more.textContent = 'The first ' + count.format(placed) + ' rows of ' + count.format(list.length) +
      ' are in the table: scroll down for more.';
  };
  // Rows enough to fill the window and a screen more below it.
  const fill = () => {
    while (placed < list.length && more.getBoundingClientRect().top < 2 * window.innerHeight) place(placed + Step);
  };

  const tell = (listed, total) => {
    const of = listed === rows.length ? '' : ' of ' + count.format(rows.length);
    shown.textContent = count.format(listed) + of + (rows.length === 1 ? ' entry' : ' entries') +
      ' shown, total value ' + (total < 0 ? '-$' : '$') + money.format(Math.abs(total));
  };

  const show = () => {
    const folded = terms.length ? rowTexts() : null;
    list = folded ? order.filter((i) => terms.every((term) => folded[i].includes(term))) : order;
    let total = 0;
    for (const i of list) total += values[i];
    const fresh = body.cloneNode(false);
    body.replaceWith(fresh);
    body = fresh;
    placed = 0;
    place(Step);
    fill();
    tell(list.length, total);
  };

  const sortBy = (column) => {
    ascending = column === sortColumn ? !ascending : true;
    sortColumn = column;
    const rank = ranksOf(column);
    const direction = ascending ? 1 : -1;
    order = rows.map((_, i) => i).sort((a, b) => direction * (rank[a] - rank[b]) || a - b);
    headings.forEach((heading, c) => {
      if (c === column) heading.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
      else heading.removeAttribute('aria-sort');
    });
    show();
  };

  headings.forEach((heading, column) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.append(...heading.childNodes);
    heading.append(button);
    button.addEventListener('click', () => sortBy(column));
  });

  let pending = false;
  filter.addEventListener('input', () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      const wanted = fold(filter.value).split(/\s+/).filter((term) => term !== '');
      if (wanted.join(' ') === terms.join(' ')) return;
      terms = wanted;
      show();
    });
  });
  let scrolling = false;
  const fillSoon = () => {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(() => { scrolling = false; fill(); });
  };
  window.addEventListener('scroll', fillSoon, { passive: true });
  window.addEventListener('resize', fillSoon);
  // A printed page holds every row shown.
  window.addEventListener('beforeprint', () => place(list.length));
  search.addEventListener('submit', (event) => event.preventDefault());
  search.hidden = false;
  shown.setAttribute('aria-live', 'polite');
  show();
  setTimeout(foldSome, 0);
})();
)JS";

}  // namespace kornix::utility
