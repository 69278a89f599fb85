// The names a container and the document server agree on: the item
// interface that /Document offers beside the automation interface, and the
// formats a plot travels in on the clipboard and in drag and drop.
#pragma once

namespace tracemont::item {

// The interface: the plot's archive in and out, a link to a .tmr file, its
// extent and picture, open and in-place editing, and the signal after every
// change.
inline constexpr char kInterface[] = "org.velmora.Tracemont.Item";
inline constexpr char kLoadItem[] = "LoadItem";    // (ay archive) -> b
inline constexpr char kSaveItem[] = "SaveItem";    // () -> ay archive
inline constexpr char kLinkTo[] = "LinkTo";        // (s path) -> b
inline constexpr char kExtent[] = "Extent";        // () -> (ii) width, height in 0.01 mm
inline constexpr char kPicture[] = "Picture";      // (i width, i height) -> ay SVG document
inline constexpr char kShowOpen[] = "ShowOpen";    // () -> nothing: open editing
inline constexpr char kEmbedInto[] = "EmbedInto";  // (t window id) -> b: in place; 0 ends it
inline constexpr char kChanged[] = "Changed";      // signal, after every change

// An archive that cannot be read (LoadItem) or a file that cannot be
// opened (LinkTo); the message is the program's own ("Unexpected file
// format.", "... was not found.").
inline constexpr char kErrorBadArchive[] = "org.velmora.Tracemont.Error.BadArchive";

// Clipboard and drag-and-drop formats of a plot: the archive bytes (the
// .tmr file's content), its picture, and its file when it has one.
inline constexpr char kDocumentMime[] = "application/x-tracemont-document";
inline constexpr char kSvgMime[] = "image/svg+xml";
inline constexpr char kPngMime[] = "image/png";
inline constexpr char kUriListMime[] = "text/uri-list";

// The ProgID's file extension, for links.
inline constexpr char kDocumentSuffix[] = "tmr";

}  // namespace tracemont::item
