#pragma once
// The kit's shared scale, named by the role it plays: the gaps between a layout's items, the
// column widths and the paddings of pages, sheets, cards and rows, icon, avatar and ring sizes, bar
// heights, and the weights that text is set in. Screens take their sizes from here and write no
// number in a layout. A size that serves one screen is a named constant beside that screen; a kit
// widget's own measures are its style, next to the widget (`ui::st::chip` in chips.h, read by the
// chip's size hint and its painting).
//
// All values are device-independent pixels. A margin is written as the roles it is made of:
// `sides(across, top, bottom)`, `symmetric(across, down)`, `uniform(all)`, or the four roles.
//
// Usage:
//   namespace m = ui::metrics;
//   column->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::pageEnd));
//   column->setSpacing(m::itemGap);
//   ui::setTextStyle(title, ui::TextStyle::TitleLarge, m::bold);

#include <QFont>
#include <QMargins>

namespace ui::metrics {

// ---- Gaps between the items of a layout ------------------------------------------------------

inline constexpr int none = 0;         // items that touch
inline constexpr int lineGap = 2;      // the lines of one text block: a title and the line under it
inline constexpr int tightGap = 4;     // a dense column or bar: a bar's buttons, a card's short lines
inline constexpr int smallGap = 6;     // a sheet's column of options, a heading and its lines
inline constexpr int itemGap = 8;      // the items of a column or row: fields, cards, buttons
inline constexpr int textGap = 10;     // an icon and the text beside it in a banner or a card
inline constexpr int rowGap = 12;      // the rows of a form, the cards of a list, a card's icon
inline constexpr int leadingGap = 16;  // a row's leading icon or avatar and its texts; a dialog's parts
inline constexpr int sectionGap = 20;  // the sections of a page or a sheet
inline constexpr int groupGap = 24;    // groups of settings; the parts of the sign-in page
inline constexpr int emptyGap = 48;    // above an empty list's message

// ---- Margins made of the roles below ---------------------------------------------------------

inline constexpr QMargins noMargins{};  // a layout that fills its widget
constexpr QMargins uniform(int all) { return {all, all, all, all}; }
constexpr QMargins symmetric(int across, int down) { return {across, down, across, down}; }
constexpr QMargins sides(int across, int top, int bottom) { return {across, top, across, bottom}; }
// Margins given as they stand left to right, for a layout or widget laid out in `direction`. Qt
// keeps a left margin on the left in either direction; right to left the sides swap here, so the
// start side keeps the start's margin.
constexpr QMargins forDirection(QMargins leftToRight, Qt::LayoutDirection direction) {
  return direction == Qt::RightToLeft
             ? QMargins(leftToRight.right(), leftToRight.top(), leftToRight.left(), leftToRight.bottom())
             : leftToRight;
}

// ---- Pages -----------------------------------------------------------------------------------

// The widths a page's content column grows to on a wide window, one set for every page. A column is
// centred in its page and never wider than its page allows.
// A page read from top to bottom: a meeting, tasks, the self space, a team.
inline constexpr int readingColumn = 760;
// Forms, lists and conversations: settings, teams, ask, home's list, a meeting's fields.
inline constexpr int formColumn = 720;
// One task at a time: recording, a message bar.
inline constexpr int narrowColumn = 560;
// A progress display: a meeting being processed.
inline constexpr int progressColumn = 420;

// A page's content from the window's sides, and a list row's ends.
inline constexpr int pagePadding = 16;
// A page's content below its app bar.
inline constexpr int pageTop = 8;
// Below a scrolling page's last item, so that it scrolls clear of the window's edge.
inline constexpr int pageEnd = 32;
inline constexpr int pageEndShort = 24;
// The floating buttons from the window's foot.
inline constexpr int fabMargin = 16;

// A centred panel, a full-page message or a dialog-like sheet from its sides.
inline constexpr int dialogPadding = 24;
// A list's empty state: room above its picture or text.
inline constexpr int emptyStateTop = 96;

// ---- Sheets ----------------------------------------------------------------------------------

// A sheet's content from its sides, under its handle and at its foot (a shorter foot where a
// button row ends the sheet).
inline constexpr int sheetPadding = 20;
inline constexpr int sheetTop = 4;
inline constexpr int sheetEnd = 20;
inline constexpr int sheetEndShort = 16;
inline constexpr QMargins sheetMargins{sheetPadding, sheetTop, sheetPadding, sheetEnd};
// A sheet whose rows run almost to its sides (the rows pad themselves)...
inline constexpr int sheetInset = 8;
inline constexpr QMargins insetSheetMargins{sheetInset, 0, sheetInset, sheetEndShort};
// ...and the text above such rows, lined up with the rows' texts.
inline constexpr int insetTextPadding = 16;
// A hint set in under a radio choice, lined up with the choice's text.
inline constexpr int choiceHintIndent = 28;

// ---- Cards, banners and rows -----------------------------------------------------------------

// The content of a card, a banner or a tile from its edges.
inline constexpr int cardPadding = 16;
inline constexpr int cardPaddingCompact = 12;
inline constexpr int cardPaddingTall = 14;   // a statistics tile, a home card's start
inline constexpr int cardPaddingV = 10;      // above and below a one-line card's content
inline constexpr int cardTrailingRow = 8;    // a card row's end, where its action sits

// A row of a dense list (a person, a search hit, a local transcript line): its ends, and above and
// below its texts.
inline constexpr int listRowPadding = 16;
inline constexpr int listRowPaddingV = 8;

// ---- Icons -----------------------------------------------------------------------------------

inline constexpr int iconSize = 24;          // a leading icon: a list row's, a tile's, a sheet line's
inline constexpr int actionIconSize = 22;    // a trailing action's, a sheet row's or a text field's icon
inline constexpr int mediumIconSize = 20;    // a banner's icon, a row's chevron
inline constexpr int smallIconSize = 18;     // a button's or a toggle's icon, a close mark
inline constexpr int inlineIconSize = 16;    // an icon in a line of text: a chip's, a star, a pin
inline constexpr int iconButtonSize = 40;    // the square of a row's trailing action

// ---- Avatars, discs and rings ----------------------------------------------------------------

inline constexpr int avatarSize = 40;  // a list row's round avatar
inline constexpr int ringSize = 18;    // a processing ring in a row or a tab
inline constexpr int busyRingSize = 22;  // a form's ring while it signs in or tries again

// ---- Bars, rows and lines --------------------------------------------------------------------

inline constexpr int progressBarHeight = 8;  // a processing or upload progress bar
inline constexpr int chipRowHeight = 48;     // home's folder chips

// ---- Text weights ----------------------------------------------------------------------------

inline constexpr QFont::Weight semiBold = QFont::DemiBold;    // 600: a list's titles, a name
inline constexpr QFont::Weight bold = QFont::Bold;            // 700: a heading, a main button
inline constexpr QFont::Weight extraBold = QFont::ExtraBold;  // 800: a page's title, a label over fields

}  // namespace ui::metrics
