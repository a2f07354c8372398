#pragma once
// The kit's sizes, named by the role they play: the gaps between a layout's items, the paddings of
// pages, sheets, cards and rows, icon, avatar and ring sizes, bar and row heights, and the weights
// that text is set in. Screens take their sizes from here and write no number of their own. Where
// two screens give one role different sizes, each size has a name of its own (a variant), so that
// no screen changes when another one does.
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
inline constexpr int bulletGap = 14;   // a bullet's icon and the texts beside it
inline constexpr int leadingGap = 16;  // a row's leading icon or avatar and its texts; a dialog's parts
inline constexpr int sectionGap = 20;  // the sections of a page or a sheet
inline constexpr int groupGap = 24;    // groups of settings; the parts of the sign-in page
inline constexpr int emptyGap = 48;    // above an empty list's message
inline constexpr int chipGap = 8;      // the chips of a row
inline constexpr int fabGap = 12;      // the floating buttons of a row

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
// A page's content below its app bar; a page that opens with text of its own stands lower.
inline constexpr int pageTop = 8;
inline constexpr int pageTopTall = 16;
// Below a scrolling page's last item, so that it scrolls clear of the window's edge.
inline constexpr int pageEnd = 32;
inline constexpr int pageEndShort = 24;
// The settings page's sides: its cards carry padding of their own.
inline constexpr int settingsPadding = 12;
// Below a list's last card, and below home's last row, kept free for the floating buttons.
inline constexpr int fabClearance = 96;
inline constexpr int listBottomSpace = 100;
// The floating buttons from the window's foot.
inline constexpr int fabMargin = 16;

// A centred panel, a full-page message or a dialog-like sheet from its sides.
inline constexpr int dialogPadding = 24;
// A full-page message that stands lower on the page: the sign-in page, an empty task list.
inline constexpr int messageTop = 32;
inline constexpr int emptyPageTop = 120;
// A list's empty, error and no-match states: room above their picture or text.
inline constexpr int emptyStateTop = 96;
inline constexpr int errorStateTop = 160;
inline constexpr int filterStateTop = 80;
// A centred overlay's content.
inline constexpr QMargins overlayMargins{32, 16, 32, 16};
// A dialog's content from its edges (its buttons sit closer to its foot).
inline constexpr QMargins dialogMargins{24, 24, 24, 20};
// A page's app bar: its start (closer where a back button leads it), above, below and at its end.
inline constexpr QMargins appBarMargins{16, 8, 8, 8};
inline constexpr QMargins appBarMarginsBack{4, 8, 8, 8};
// A message bar's content: one line with an action, and a taller bar of text alone.
inline constexpr QMargins messageBarMargins{16, 6, 8, 6};
inline constexpr QMargins messageBarMarginsTall{16, 14, 16, 14};
// A popup menu's entries from its top and foot.
inline constexpr int menuPaddingV = 6;

// ---- Sheets ----------------------------------------------------------------------------------

// A sheet's content from its sides, under its handle and at its foot (a shorter foot where a
// button row ends the sheet).
inline constexpr int sheetPadding = 20;
inline constexpr int sheetTop = 4;
inline constexpr int sheetEnd = 20;
inline constexpr int sheetEndShort = 16;
// A sheet of option rows that pad themselves.
inline constexpr int sheetPaddingNarrow = 12;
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
inline constexpr int cardTrailing = 6;       // a home card's end, where its close button sits
inline constexpr int cardTrailingRow = 8;    // a card row's end, where its action sits
inline constexpr int cardTrailingTile = 12;  // a settings tile's end, where its chevron sits
// A home card from the list's sides, and from the cards above and below.
inline constexpr int homeCardMarginX = 16;
inline constexpr int homeCardMarginY = 6;
// The desktop banner: its start, and its other sides.
inline constexpr int bannerPaddingStart = 16;
inline constexpr int bannerPadding = 8;
// A small pill (notes still being written up): its ends, above and below its content.
inline constexpr QMargins pillMargins{8, 4, 8, 4};
// A row of chips under a bar: its ends, above and below it.
inline constexpr QMargins chipRowMargins{12, 4, 12, 8};

// A row of a dense list (a person, a search hit, a local transcript line): its ends, and above and
// below its texts.
inline constexpr int listRowPadding = 16;
inline constexpr int listRowPaddingV = 8;
inline constexpr int searchRowPaddingV = 10;

// A transcript: the list's sides (a meeting's, a team's).
inline constexpr int transcriptPadding = 20;
inline constexpr int teamTranscriptPadding = 12;

// The minutes: the text column's sides, above it and below it (a meeting's, a team's).
inline constexpr QMargins minutesMargins{20, 12, 20, 28};
inline constexpr QMargins teamMinutesMargins{20, 12, 20, 24};
// Room above a minutes heading, and above a team's.
inline constexpr int minutesHeadingTop = 18;
inline constexpr int teamHeadingTop = 14;
// A detail line (a dash under a point), set in from the point.
inline constexpr int minutesDetailIndent = 22;

// ---- Icons -----------------------------------------------------------------------------------

inline constexpr int iconSize = 24;          // a leading icon: a list row's, a tile's, a sheet line's
inline constexpr int actionIconSize = 22;    // a trailing action's, a sheet row's or a text field's icon
inline constexpr int mediumIconSize = 20;    // a banner's icon, a row's chevron
inline constexpr int smallIconSize = 18;     // a button's or a toggle's icon, a close mark
inline constexpr int inlineIconSize = 16;    // an icon in a line of text: a chip's, a star, a pin
inline constexpr int markSize = 14;          // a star on a transcript entry
inline constexpr int dotSize = 7;            // a minutes bullet
inline constexpr int emptyIconSize = 64;     // an empty list's picture
inline constexpr int errorIconSize = 48;     // an error's picture
inline constexpr int iconButtonSize = 40;    // the square of a row's trailing action
inline constexpr int playerButtonSize = 34;  // the player's play button
inline constexpr int scrollFadeWidth = 36;   // the fade at a scrolling row's edge

// ---- Avatars, discs and rings ----------------------------------------------------------------

inline constexpr int avatarSize = 40;       // a list row's round avatar
inline constexpr int avatarSizeSmall = 32;  // the account's avatar in settings
inline constexpr int avatarSizeLarge = 64;  // the avatar at the head of a person's page
inline constexpr int logoSize = 36;         // the logo in home's bar
inline constexpr int logoRadius = 9;
inline constexpr int swatchSize = 24;      // a colour to choose
inline constexpr int ringSize = 18;        // a processing ring in a row or a tab
inline constexpr int ringSizeBar = 20;     // a ring in home's bar or on a floating button
inline constexpr int ringSizePlayer = 22;  // the player's loading ring
// The recording's level: the accent disc, the halo around it at silence and how much the halo
// grows at full level, and the symbol inside the disc.
inline constexpr int levelDiscSize = 120;
inline constexpr int levelHaloSize = 140;
inline constexpr int levelHaloGrowth = 60;
inline constexpr int levelSymbolSize = 48;

// ---- Bars, rows and lines --------------------------------------------------------------------

inline constexpr int progressBarHeight = 8;      // a processing or upload progress bar
inline constexpr int progressBarWidth = 220;     // the recording's upload progress
inline constexpr int draftBarHeight = 6;         // a draft's upload progress in its row...
inline constexpr int draftBarGap = 6;            // ...below the title's text (its box ends 2 lower)
inline constexpr int playerBarHeight = 56;       // the audio player
inline constexpr int chipRowHeight = 48;         // home's folder chips
inline constexpr int meetingRowHeight = 72;      // a meeting in home's list
inline constexpr int taskRowHeight = 76;         // a task in the task list
inline constexpr int listItemMinHeight = 56;     // a person's row at its shortest
inline constexpr int suggestionLineHeight = 30;  // a meeting row's folder suggestion
inline constexpr int localLineHeight = 18;       // a meeting row's "only on this device" line
inline constexpr int transcriptNameHeight = 26;  // a transcript entry's name line
inline constexpr int dividerIndent = 56;         // a settings divider, from the tile's start to its texts
inline constexpr int recordingCardMaxHeight = 180;
inline constexpr int recordingCardRadius = 14;

// ---- Text weights ----------------------------------------------------------------------------

inline constexpr QFont::Weight medium = QFont::Medium;        // 500: a tab's label
inline constexpr QFont::Weight semiBold = QFont::DemiBold;    // 600: a list's titles, a name
inline constexpr QFont::Weight bold = QFont::Bold;            // 700: a heading, a main button
inline constexpr QFont::Weight extraBold = QFont::ExtraBold;  // 800: a page's title, a label over fields

}  // namespace ui::metrics
