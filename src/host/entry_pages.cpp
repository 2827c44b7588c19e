/*
 * Holds the user-facing prose for the driver's entries as one array, kEntryPages, in which a row's
 * index is the entry's slot. Text that several entries share stands once in the constants at the
 * top, and their rows point to it. The formatters pair row i with EntryTable row i and argument j
 * with argument j, so a row or argument out of place puts the wrong text under a name without
 * failing to compile. A null result means the entry returns nothing, while summary, meanings and
 * notes are read as strings and must not be null; an entry with nothing to add has empty notes.
 * Backquotes are markup: the Markdown form keeps them, and the terminal and JSON forms strip them.
 */
#include "host/entry_pages.h"

namespace gm720::host {

namespace {

// Shared by DrawText and DrawTextRel, which differ only in how the reference point is given, so
// wording that suits one alone does not belong here. With the point at (10, 20) the first cell
// covers columns 10 to 17 and rows 13 to 20, the second starts at column 18, and an overbar lies
// on row 11. In a window from (0, 0) to (719, 399) the smallest y that draws is 7, since y = 6
// would need row -1. A character at x = 711 is still drawn because 711 + 8 = 719, and one at 712
// ends the string. DrawZText and DrawZTextRel repeat the cell rule in their own notes, so change
// those too.
constexpr const char* kBitmapTextNote =
    "The reference point is the lower-left pixel of the first character's 8 x 8 cell: the cell "
    "covers columns x to x + 7 and rows y - 7 to y, and character i starts at x + 8i. Bitmap text "
    "draws at zoom 1 only (one world unit a pixel); at any other zoom it draws nothing and only "
    "moves the position. A character is drawn whole or not at all: the string is dropped unless "
    "rows y - 7 to y lie inside the clip window, characters starting left of it are skipped, and "
    "drawing stops at the first character whose x + 8 passes the window's right edge. Codes with "
    "bit 7 set get an overbar two rows above the cell; codes whose low 7 bits are below 0x20 "
    "leave their cell empty. Only the glyph's pixels are drawn, in the current colour: there is no "
    "background. The position stays at the reference point.";

// Shared by DrawScaledText and DrawScaledTextRel; the two ScaledZText rows refer the reader to
// DrawScaledText, so this note serves four entries. All distances are in world units and grow with
// size: at size 2 capitals reach 14 above the baseline, descenders 4 below, the next character
// starts 16 to the right and an overbar lies 16 above. At size -3 each character stands 30 below
// the one before. Size 1 at zoom 1 is the special case: the rules of the bitmap note apply there,
// including its dropping of whole characters, where other sizes are clipped stroke by stroke. That
// is why the text points to DrawText.
constexpr const char* kStrokeTextNote =
    "Stroke text is scalable: each character is drawn as lines, so it follows the zoom and is "
    "clipped stroke by stroke. The reference point is the left end of the baseline: capitals reach "
    "7 x size above it, descenders 2 x size below, and characters follow 8 x size apart. A negative "
    "size sets the string as a column, each character 10 x |size| below the one before; size 0 "
    "draws nothing. At size 1 and zoom 1 the text is drawn as bitmap text instead (see "
    "`DrawText`). Codes 0x00 to 0x15 are small schematic symbols; a `DrawScaledText` of the string "
    "`bytes:00FF` (count 0, then 0xFF) draws nothing and makes the next call's first character "
    "below 0x20 take the larger form of its symbol. Bit 7 adds an overbar 8 x size above the "
    "baseline. The position stays at the reference point.";

// Shared by DrawTrack and DrawTrackRel; the mode values are also listed with each entry's mode
// argument, so the places must agree. An even width goes up to the next odd one, which gives the
// band a middle line with the same number of units on both sides: width 4 acts as 5, two units
// each side. In mode 2 that width gets end discs of radius (5 - 1) / 2 = 2, while width 3 would
// give radius 1 and stays below the limit for discs. The ScratchBuffer sentence matters to callers
// that hold a saved rectangle, because a slanted filled track overwrites it.
constexpr const char* kTrackNote =
    "A track is a straight band `width` world units wide around the line between its two ends; "
    "`width` is made odd (0 acts as 1, 4 as 5). Mode 0 draws the outline; mode 2 fills it and "
    "rounds both ends with discs of radius (width - 1) / 2 (from width 5 up); any other mode fills "
    "it with square ends. Filled tracks that are neither horizontal, vertical nor at 45 degrees use "
    "the ScratchBuffer, so graphics must be open. The position ends at the second end, drawn or "
    "not.";

// Shared by DrawOblong and DrawOblongRel. The shape is no ellipse, which the words horizontal and
// vertical radius in the argument list could suggest. With rx = 10 and ry = 4 it is 20 wide and 8
// high: half-circles of radius 4 at the left and right, joined by straight sides of length 2 x (10
// - 4) = 12. With the radii exchanged the straight sides run vertically. As the position becomes
// the centre, a following relative call counts from there and not from the outline; for
// DrawOblongRel that is the old position plus (dx, dy).
constexpr const char* kOblongNote =
    "Equal radii draw a circle. Otherwise the shape is an oblong 2 x rx wide and 2 x ry high: two "
    "straight sides along the longer axis joined by half-circles of the shorter radius. A radius of "
    "0 draws nothing. The position becomes the centre.";

// Shared by DrawLine and DrawLineRel. The rule lets relative lines be chained without regard to
// clipping: after MoveTo 10 10, DrawLineRel 5 0 and DrawLineRel 0 5 leave the position at (15,
// 15), even when the clip window hides one or both lines. The wide and dashed notes state the same
// end position in their own words, so a change to this rule touches them as well.
constexpr const char* kLineNote = "The position ends at the line's end, whether or not any of it was drawn.";

// Shared by EraseRect, FillRect and InvertRect, so it speaks only of corners, clamping and the
// position; what happens to the pixels is told in each entry's summary. Because both corners are
// inclusive, (0, 0) to (9, 4) at zoom 1 covers 10 x 5 pixels, and equal corners cover one. The
// same corners given as (9, 4) and (0, 0) draw nothing. Clamping keeps the part inside the window:
// with its right edge at 719, a rectangle from x = 700 to 800 is drawn from 700 to 719. Unlike the
// line entries, these leave the position alone, so a relative call afterwards still counts from
// the old one.
constexpr const char* kRectNote =
    "(x1, y1) is the corner with the smaller coordinates, (x2, y2) the larger; both are inclusive. "
    "Corners in the wrong order draw nothing: they are not swapped. The rectangle is clamped to the "
    "clip window; the position is neither used nor changed.";

// Shared by DrawWideLine and DrawWideLineRel. The summaries of both say three pixels wide, and
// this note limits that to zoom 1 and 2, so the two texts have to be read together. The companions
// are one screen pixel away, not one world unit: at zoom 2 the line still shows three pixels wide,
// which is about six world units, and at zoom 3 it shows one pixel wide. A width that follows the
// zoom is what the track entries offer.
constexpr const char* kWideNote =
    "At zoom 1 and 2 the line is drawn with a companion line one screen pixel to either side, so "
    "that it shows three pixels wide; at larger zooms it is a plain line. The position ends at the "
    "line's end.";

// Shared by DrawDashedLine and DrawDashedLineRel. The pattern counts screen pixels, so its look
// does not change with the zoom. A horizontal line over columns 0 to 9 shows columns 0, 1, 4, 5, 8
// and 9. Counting begins at the visible part: if the window cuts the same line off left of column
// 3, columns 3 and 4 are drawn and 5 and 6 left, so the dashes shift when the window moves. The
// order of the two ends makes no difference to where the pattern starts, only to where the
// position ends. Joined dashed lines do not carry the pattern across the joint.
constexpr const char* kDashedNote =
    "Two screen pixels drawn, two left, from the left end of what is drawn (the top end of a "
    "steep line); the pattern starts afresh with every line. The position ends at the line's end, "
    "whether or not any of it was drawn.";

}  // namespace

// The extern declaration in the header gives this const array external linkage. Its vectors are
// filled at program start, so another file's static initialiser must not read it. A missing last
// row still compiles and leaves null strings; an extra one does not compile. Limits quoted in the
// rows follow from the 16384-byte ScratchBuffer: SaveScreenRect stores 720 / 4 = 180 bytes a row,
// so 91 rows take 16380 and 92 would not fit; ReadScreenRows stores 720 / 8 = 90, so 182 rows take
// 16380. Results carry no full stop, because the Markdown writer adds one.
const EntryPage kEntryPages[kEntryCount] = {
    {"OpenGraphics",
     "Allocates the two buffers, switches the adapter to 720 x 400 graphics with a cleared screen, "
     "sets zoom 1 and normal mode.",
     {{"scratchSegOut", "receives the segment of the ScratchBuffer (offset 0) on success"},
      {"maxZoom", "the largest zoom the host will use: 1 for none, 0 for any"},
      {"status", "receives 0 on success, else DOS's error code"}},
     "AX = 0",
     "Call it before drawing. Called again while open, it allocates what is missing, writes status "
     "0, sets zoom 1 and normal mode, and leaves the picture as it is. A ZoomTable that cannot be "
     "allocated is not reported here (only by `AllocateBuffers`): `SetZoom` then keeps zoom 1. "
     "The status byte reads 0 on success; otherwise it holds the DOS error code of the refused "
     "ScratchBuffer: 8 (not enough memory) or 7 (DOS's memory control blocks damaged), and the "
     "display stays off."},
    {"CloseGraphics",
     "Gives the display back to the text mode it had before OpenGraphics and frees both buffers.",
     {},
     nullptr,
     "Without an open graphics mode it only frees the buffers. Position, clip window, origin and "
     "colour carry over to the next opening."},
    {"AllocateBuffers",
     "Allocates the ZoomTable and the ScratchBuffer at the top of DOS memory without touching the "
     "adapter, and selects normal mode.",
     {{"scratchSegOut", "receives the segment of the ScratchBuffer (offset 0) on success"},
      {"maxZoom", "the largest zoom the host will use: 1 for none, 0 for any"},
      {"status", "receives 0 on success, else a DOS error code"}},
     "AX = 0",
     "A ZoomTable from an earlier call stays as it is, whatever `maxZoom` is now. A refused "
     "ZoomTable writes status 8 and allocates nothing else. The status byte reads 0 on success; "
     "otherwise it holds the DOS error code of the refused allocation: 8 (not enough memory) or 7 "
     "(DOS's memory control blocks damaged). The result in AX is always 0."},
    {"FreeBuffers",
     "Frees the ZoomTable and the ScratchBuffer; the display is left as it is.",
     {},
     nullptr,
     ""},
    {"GetScratchBuffer",
     "Returns the far address of the 16 KB ScratchBuffer.",
     {},
     "DX:AX = the ScratchBuffer (segment in DX, offset 0 in AX); 0000:0000 while none is allocated",
     "The buffer is shared: filled tracks, arc bands, rotated bitmaps, screen saves and row captures "
     "all overwrite it."},
    {"ShowDriverBanner",
     "Writes the driver's name and version at the top left of the screen.",
     {},
     nullptr,
     "The banner's cells have their bottom row on screen row 28. It ignores the clip window, origin, "
     "zoom and position, and changes none of them."},
    {"GetScreenExtent",
     "Writes the largest screen x and y.",
     {{"maxXOut", "receives 719"}, {"maxYOut", "receives 399"}},
     nullptr,
     ""},
    {"GetColor",
     "Returns the colour the last SetColor chose, as the driver's own index.",
     {},
     "AL = 0, 2, 4 or 6 (pixel values 0 to 3) after a `SetColor` in normal mode; 15 before any",
     ""},
    {"SetColor",
     "Chooses the colour of everything drawn next.",
     {{"color", "a colour from 0 to 15; larger values change nothing"}},
     nullptr,
     "The adapter shows four pixel values, and the 16 colours map onto them: colour 0 gives value "
     "0; 1, 2, 3, 9, 10 and 11 give 1; 4, 5, 12 and 13 give 2; 6, 7, 8, 14 and 15 give 3. Colour 0 "
     "draws nothing (in normal mode pixels are ORed into the picture; use `EraseRect` to clear). "
     "After `SetXorHighlightMode` every colour from 1 to 15 gives value 3."},
    {"GetZoom", "Returns the zoom in force.", {}, "AX = the zoom, world units per screen pixel", ""},
    {"SetZoom",
     "Sets how many world units make one screen pixel.",
     {{"zoom", "world units per screen pixel: 1 draws world units as pixels, a larger zoom shows more"}},
     nullptr,
     "At zoom z the clip window's width in world units covers width / z screen pixels, so a larger "
     "zoom shows more of the world, smaller. A zoom other than 1 needs the ZoomTable that "
     "`OpenGraphics` or `AllocateBuffers` sized with its `maxZoom`: zoom 0, a zoom with no "
     "ZoomTable, or one larger than the table was sized for keeps zoom 1. Bitmap text draws at zoom "
     "1 only; a bitmap symbol is always drawn one pixel per image pixel."},
    {"SetClipWindow",
     "Sets the world rectangle outside which nothing is drawn; its top-left corner is drawn at the "
     "viewport origin.",
     {{"xmin", "left edge, world, inclusive"},
      {"ymin", "top edge, world, inclusive"},
      {"xmax", "right edge, world, inclusive"},
      {"ymax", "bottom edge, world, inclusive"}},
     nullptr,
     "The values are stored as given: keep xmin <= xmax and ymin <= ymax, and the window's picture "
     "(its extent divided by the zoom, placed at the origin) on the screen. With the origin at (0, "
     "0) and zoom 1, `SetClipWindow 0 0 719 399` makes world coordinates screen pixels. The driver "
     "starts with the window (0, 0, 0, 0), so set it before drawing."},
    {"SetViewportOrigin",
     "Sets the screen point at which the clip window's top-left corner is drawn.",
     {{"x", "screen column, 0 to 719"}, {"y", "screen row, 0 to 399"}},
     nullptr,
     "A world point (x, y) inside the clip window lands on screen column originX + (x - xmin) / "
     "zoom and row originY + (y - ymin) / zoom."},
    {"UpdateCursor",
     "Removes the cursor on the screen and, when asked, shows it at a new world point.",
     {{"visible", "0 only removes the cursor; any other value shows it at (x, y)"},
      {"x", "world x of the cursor"},
      {"y", "world y of the cursor"}},
     nullptr,
     "The arrow sprite (style 0) is drawn with its tip at the point and its background saved; it is "
     "shown only when the point is not left of or above the clip window and all 8 of its columns fit "
     "on the screen. The crosshair (any other style) inverts two bars through the point, clipped "
     "to the window."},
    {"SetCursorStyle",
     "Removes the cursor and chooses its style and the crosshair's arm length.",
     {{"style", "0 for the arrow sprite, any other value for the crosshair"},
      {"size", "the crosshair's arm length, world units"}},
     nullptr,
     "The cursor stays hidden until the next `UpdateCursor` that shows it."},
    {"SaveState",
     "Saves the colour, zoom, position, clip window and viewport origin (one copy; a second save "
     "replaces the first).",
     {},
     nullptr,
     "The raster mode, the colour map and the cursor are not saved."},
    {"RestoreState",
     "Restores what the last SaveState saved.",
     {},
     nullptr,
     "The colour is chosen again through the colour map in force, and the zoom is put back without "
     "rebuilding the ZoomTable."},
    {"FillArcBand",
     "Fills a sector of a ring: the band between two circles around a centre, between two rays from "
     "the centre.",
     {{"cx", "centre x, world"},
      {"cy", "centre y, world"},
      {"x1", "x of any point on the first ray"},
      {"y1", "y of any point on the first ray"},
      {"x2", "x of any point on the second ray"},
      {"y2", "y of any point on the second ray"},
      {"radius", "the inner radius r, world units"},
      {"width", "the band's width w: the outer radius is r + w - 1, w made odd"}},
     nullptr,
     "The band lies wholly in the right half (x >= cx) or the left half (x <= cx) of the ring. It "
     "is drawn row by row as lines, so it follows the clip window and zoom like any line, and each "
     "row is drawn once, so XOR drawing leaves a clean band. It uses the ScratchBuffer: graphics "
     "must be open. The position ends on the last row drawn."},
    {"NullEntry",
     "Does nothing.",
     {{"a", "ignored"}, {"b", "ignored"}, {"c", "ignored"}},
     nullptr,
     "It takes three words and removes them; state, screen and arguments are left alone."},
    {"DrawWideLine",
     "Draws a line three pixels wide between two world points.",
     {{"x1", "x of the first end, world"},
      {"y1", "y of the first end, world"},
      {"x2", "x of the second end, world"},
      {"y2", "y of the second end, world"}},
     nullptr,
     kWideNote},
    {"DrawWideLineRel",
     "Draws a line three pixels wide from the position by (dx, dy).",
     {{"dx", "x offset of the end from the position, world"},
      {"dy", "y offset of the end from the position, world"}},
     nullptr,
     kWideNote},
    {"DrawOblong",
     "Draws a circle or an oblong pad, outlined or filled, around a world centre.",
     {{"cx", "centre x, world"},
      {"cy", "centre y, world"},
      {"rx", "horizontal radius, world units"},
      {"ry", "vertical radius, world units"},
      {"filled", "0 draws the outline, any other value fills the shape"}},
     nullptr,
     kOblongNote},
    {"DrawOblongRel",
     "Draws a circle or an oblong pad around the position moved by (dx, dy).",
     {{"dx", "x offset of the centre from the position, world"},
      {"dy", "y offset of the centre from the position, world"},
      {"rx", "horizontal radius, world units"},
      {"ry", "vertical radius, world units"},
      {"filled", "0 draws the outline, any other value fills the shape"}},
     nullptr,
     kOblongNote},
    {"DrawDashedLine",
     "Draws a dashed line between two world points.",
     {{"x1", "x of the first end, world"},
      {"y1", "y of the first end, world"},
      {"x2", "x of the second end, world"},
      {"y2", "y of the second end, world"}},
     nullptr,
     kDashedNote},
    {"DrawDashedLineRel",
     "Draws a dashed line from the position by (dx, dy).",
     {{"dx", "x offset of the end from the position, world"},
      {"dy", "y offset of the end from the position, world"}},
     nullptr,
     kDashedNote},
    {"DrawGrid",
     "Draws a grid of dots over the clip window, the first at its top-left corner.",
     {{"spacing", "world units between dots, at least 1"}},
     nullptr,
     "The screen step is spacing / zoom, truncated; the position is neither used nor changed."},
    {"DrawGridOffset",
     "Draws a grid of dots over the clip window, the first offset from its top-left corner.",
     {{"spacing", "world units between dots, at least 1"},
      {"xOffset", "world units from the window's left edge to the first column, not negative"},
      {"yOffset", "world units from the window's top edge to the first row, not negative"}},
     nullptr,
     "The screen step is spacing / zoom, truncated; the position is neither used nor changed."},
    {"DrawPointList",
     "Plots single dots: one world point and offsets from it.",
     {{"count", "how many pairs the list holds"},
      {"points", "(x, y) word pairs: the first a world point, each later one an offset from the first"}},
     nullptr,
     "The first point is plotted whatever `count` is; a (0, 0) offset ends the list early. Points "
     "outside the clip window are skipped one by one. The position is put back as it was."},
    {"DrawLine",
     "Draws a solid line between two world points.",
     {{"x1", "x of the first end, world"},
      {"y1", "y of the first end, world"},
      {"x2", "x of the second end, world"},
      {"y2", "y of the second end, world"}},
     nullptr,
     kLineNote},
    {"DrawLineRel",
     "Draws a solid line from the position by (dx, dy).",
     {{"dx", "x offset of the end from the position, world"},
      {"dy", "y offset of the end from the position, world"}},
     nullptr,
     kLineNote},
    {"MoveTo",
     "Sets the position.",
     {{"x", "world x"}, {"y", "world y"}},
     nullptr,
     "The position is not clipped: it may lie outside the clip window."},
    {"MoveRel",
     "Moves the position by (dx, dy), wrapping at 16 bits.",
     {{"dx", "x offset, world"}, {"dy", "y offset, world"}},
     nullptr,
     ""},
    {"DrawBitmap",
     "Draws a one-bit image, optionally turned or mirrored, with its top-left corner at the position "
     "moved by (dx, dy).",
     {{"bits", "the image: rows of bytes, top row first, the leftmost pixel in bit 7"},
      {"height", "rows of the image as drawn"},
      {"widthBytes", "bytes per row of the image as drawn, 1 to 255"},
      {"dx", "x offset of the top-left corner from the position, world"},
      {"dy", "y offset of the top-left corner from the position, world"},
      {"srcMaxX", "the last column of the source image (orientations 1 to 7)"},
      {"srcMaxY", "the last row of the source image (orientations 1 to 7)"},
      {"orientation",
       "0 as stored; 1, 2, 3 turned a quarter counter-clockwise, a half, a quarter clockwise; 4 "
       "mirrored left to right, 5 to 7 mirrored and then turned as 1 to 3"}},
     nullptr,
     "Set bits take the current colour; clear bits leave the screen alone. The image is drawn one "
     "screen pixel per image pixel at every zoom. It is clipped in whole rows and in whole bytes (8 "
     "pixels) across. For orientations 1, 3, 5 and 7, pass height = srcMaxX + 1 and widthBytes = "
     "(srcMaxY >> 3) + 1; for 2, 4 and 6, height = srcMaxY + 1 and widthBytes = (srcMaxX >> 3) + 1. "
     "Turned and mirrored images are built in the ScratchBuffer, so graphics must be open. The "
     "position stays at the image's top-left corner."},
    {"DrawZText",
     "Draws a zero-terminated string in the 8 x 8 bitmap font at a world point.",
     {{"maxLen", "the string's length limit"},
      {"text", "the string"},
      {"x", "reference point x, world"},
      {"y", "reference point y, world"}},
     nullptr,
     "Bitmap text as `DrawText` draws it, at zoom 1 only: the reference point is the lower-left "
     "pixel of the first character's 8 x 8 cell. At most `maxLen` + 1 characters (and at most 255) "
     "are taken from the string, up to its zero byte."},
    {"DrawZTextRel",
     "Draws a zero-terminated string in the 8 x 8 bitmap font at the position moved by (dx, dy).",
     {{"maxLen", "the string's length limit"},
      {"text", "the string"},
      {"dx", "x offset of the reference point from the position, world"},
      {"dy", "y offset of the reference point from the position, world"}},
     nullptr,
     "Bitmap text as `DrawText` draws it, at zoom 1 only: the reference point is the lower-left "
     "pixel of the first character's 8 x 8 cell. At most `maxLen` + 1 characters (and at most 255) "
     "are taken from the string, up to its zero byte."},
    {"DrawScaledZText",
     "Draws a zero-terminated string in the stroke font at a world point.",
     {{"maxLen", "the string's length limit"},
      {"text", "the string"},
      {"x", "reference point x, world"},
      {"y", "reference point y, world"},
      {"size", "font units to world units; negative for a column"}},
     nullptr,
     "Stroke text as `DrawScaledText` draws it: the reference point is the left end of the "
     "baseline. At most `maxLen` + 1 characters (and at most 255) are taken from the string, up to "
     "its zero byte."},
    {"DrawScaledZTextRel",
     "Draws a zero-terminated string in the stroke font at the position moved by (dx, dy).",
     {{"maxLen", "the string's length limit"},
      {"text", "the string"},
      {"dx", "x offset of the reference point from the position, world"},
      {"dy", "y offset of the reference point from the position, world"},
      {"size", "font units to world units; negative for a column"}},
     nullptr,
     "Stroke text as `DrawScaledText` draws it: the reference point is the left end of the "
     "baseline. At most `maxLen` + 1 characters (and at most 255) are taken from the string, up to "
     "its zero byte."},
    {"DrawText",
     "Draws a counted string in the 8 x 8 bitmap font at a world point.",
     {{"text", "the string (a count byte, then the characters)"},
      {"x", "reference point x, world"},
      {"y", "reference point y, world"}},
     nullptr,
     kBitmapTextNote},
    {"DrawTextRel",
     "Draws a counted string in the 8 x 8 bitmap font at the position moved by (dx, dy).",
     {{"text", "the string (a count byte, then the characters)"},
      {"dx", "x offset of the reference point from the position, world"},
      {"dy", "y offset of the reference point from the position, world"}},
     nullptr,
     kBitmapTextNote},
    {"DrawScaledText",
     "Draws a counted string in the stroke font, scaled, at a world point.",
     {{"text", "the string (a count byte, then the characters)"},
      {"x", "reference point x, world"},
      {"y", "reference point y, world"},
      {"size", "font units to world units; negative for a column"}},
     nullptr,
     kStrokeTextNote},
    {"DrawScaledTextRel",
     "Draws a counted string in the stroke font, scaled, at the position moved by (dx, dy).",
     {{"text", "the string (a count byte, then the characters)"},
      {"dx", "x offset of the reference point from the position, world"},
      {"dy", "y offset of the reference point from the position, world"},
      {"size", "font units to world units; negative for a column"}},
     nullptr,
     kStrokeTextNote},
    {"DrawTrack",
     "Draws a track between two world points: outlined, filled, or filled with round ends.",
     {{"x1", "x of the first end, world"},
      {"y1", "y of the first end, world"},
      {"x2", "x of the second end, world"},
      {"y2", "y of the second end, world"},
      {"width", "the track's width, world units, made odd"},
      {"mode", "0 outline, 2 filled with round ends, any other value filled"}},
     nullptr,
     kTrackNote},
    {"DrawTrackRel",
     "Draws a track from the position by (dx, dy).",
     {{"dx", "x offset of the second end from the position, world"},
      {"dy", "y offset of the second end from the position, world"},
      {"width", "the track's width, world units, made odd"},
      {"mode", "0 outline, 2 filled with round ends, any other value filled"}},
     nullptr,
     kTrackNote},
    {"EraseRect",
     "Sets a world rectangle to pixel value 0, whatever the colour and raster mode.",
     {{"x1", "left, world"}, {"y1", "top, world"}, {"x2", "right, world"}, {"y2", "bottom, world"}},
     nullptr,
     kRectNote},
    {"FillRect",
     "Fills a world rectangle in the current colour.",
     {{"x1", "left, world"}, {"y1", "top, world"}, {"x2", "right, world"}, {"y2", "bottom, world"}},
     nullptr,
     kRectNote},
    {"InvertRect",
     "Inverts both bits of every pixel of a world rectangle, whatever the colour and raster mode.",
     {{"x1", "left, world"}, {"y1", "top, world"}, {"x2", "right, world"}, {"y2", "bottom, world"}},
     nullptr,
     kRectNote},
    {"SetXorHighlightMode",
     "Switches to exclusive-or drawing in which every colour from 1 to 15 inverts both bits of a pixel.",
     {},
     nullptr,
     "Drawing the same figure twice restores the picture; colour 0 draws nothing. Lasts until "
     "`SetNormalMode` or `SetXorMode`."},
    {"SetNormalMode",
     "Switches to normal drawing: the colour's pixel value is ORed into the picture.",
     {},
     nullptr,
     "Also restores the normal colour map; the pattern of the last `SetColor` stays until the next. "
     "`OpenGraphics` and `AllocateBuffers` end in this mode."},
    {"SetXorMode",
     "Switches to exclusive-or drawing: the colour's pixel value is XORed into the picture.",
     {},
     nullptr,
     "Drawing the same figure twice restores the picture. Restores the normal colour map."},
    {"SaveScreenRect",
     "Copies a screen rectangle into the ScratchBuffer for RestoreScreenRect.",
     {{"x1", "left column, screen"},
      {"y1", "top row, screen"},
      {"x2", "right column, screen"},
      {"y2", "bottom row, screen"}},
     nullptr,
     "Screen coordinates: no clip window, zoom or origin. Whole frame-buffer bytes are saved (x1 "
     "rounded down and x2 rounded up to 4-pixel boundaries); the rectangle must fit the 16 KB "
     "buffer (a full-width one at most 91 rows) and lie on the screen, or it is refused."},
    {"RestoreScreenRect",
     "Copies the saved rectangle back to where it came from, once.",
     {},
     nullptr,
     "It writes back what the ScratchBuffer holds now: anything that used the buffer since the save "
     "(a filled track, an arc band, a turned bitmap, a row capture) changed it."},
    {"ReadScreenRows",
     "Reads whole screen rows into the ScratchBuffer at one bit per pixel.",
     {{"y", "the first screen row, 0 to 399"},
      {"count", "rows wanted, 1 to 182"},
      {"desc", "receives the rows' far address and their length in bytes (90)"}},
     nullptr,
     "A bit is 1 where the pixel is not 0; each row is 90 bytes, the leftmost pixel in bit 7 of the "
     "first. Rows below the screen read as zeros. In the report `desc` shows as `data` (the far "
     "address) and `rowLength`."},
};

}  // namespace gm720::host
