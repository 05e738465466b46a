#pragma once
// Long tables of large generated pages, cut into blocks of rows that the
// browser lays out only when they come into view.
//
// Chromium here lays out a whole table before it paints any of it, at well
// over a millisecond per row on a busy machine, and lays it out again each
// time a streaming page grows: a result table of 50,000 rows kept its window
// blank for many seconds. SplitLongTables rewrites every long top-level table
// as consecutive tables of about RowsPerBlock rows, each in a box of its own
// (a "block", marked by PageBlockAttribute) with content-visibility: auto, so
// only the blocks on screen are laid out and the page can stream in.
//
// What the page holds stays: every row keeps its markup and its place; the
// rewrite only adds the boxes, copies of the table's start tag, column groups
// and body-section tags for the later blocks, and at the start of each
// block's rows hidden copies (visibility: collapse: no height, no text) of
// the rows that hold the longest cell or word of each column, so that the
// columns of every block come out as wide as in the whole table. A short
// script after the first block joins the blocks without seams (no doubled
// spacing, borders or margins between them), by the table's own border
// model. Copies carry no id attributes.
//
// Blocks never part the cells of one row span. A table is kept whole when it
// has fewer than MinRowsToSplit body rows, holds a script, a form control or
// embedded content, has rows after its footer or cells outside rows, or when
// the page's markup leaves the reader unsure (an unclosed comment or raw-text
// element); nested tables stay inside their cells.
//
// A skipped block gives no text to innerText and is not printed, so readers of
// the whole page show every block first (ShowAllBlocksScript). Laying every
// block out at once takes seconds on a large page; a script on the page lays
// them out one by one in idle time after loading, so that the first reader
// rarely waits (window.zovaBlocksLaidOut is then true).
//
// Pure functions; thread-safe; they never fail (what cannot be split is
// returned unchanged).

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

// The attribute that marks a block's box; its value numbers the table on the page.
inline constexpr char PageBlockAttribute[] = "data-zova-rows";
inline constexpr int32_t RowsPerBlock = 100;
inline constexpr int32_t MinRowsToSplit = 2 * RowsPerBlock;

// Html with its long tables split into blocks; Html itself when none is.
// The joining scripts carry ScriptNonce (the page's security policy lets
// only scripts with it run) when it is not empty.
std::string SplitLongTables(std::string_view Html, std::string_view ScriptNonce = {});

// JavaScript statements that lay out every block of the page (Show) or hand
// them back to the browser's on-demand layout (!Show); nothing on other pages.
std::string ShowAllBlocksScript(bool Show);

}  // namespace zova
