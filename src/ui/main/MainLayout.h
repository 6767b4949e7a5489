#pragma once

#include <optional>

// The main window's memo area and folder list, placed by twips arithmetic so that the panes keep
// their margins and the splitter keeps its share whatever the window's size. Sizes live here in
// twips and are converted to pixels only when placed.
namespace modMainLayout {

inline constexpr int kFoldersLeft = 240;
inline constexpr int kFoldersTop = 2760;
inline constexpr int kFoldersWidth = 2775;
inline constexpr int kMemosLeft = 3240;
inline constexpr int kMemosTop = 1920;
inline constexpr int kSplitterHeight = 60;
// The memo list's smallest width and the smallest height the list, splitter and preview share.
inline constexpr int kMinMemosWidth = 6135;
inline constexpr int kMinPanesHeight = 2450;
// The window's restored size.
inline constexpr int kRestoredWidth = 9600;
inline constexpr int kRestoredHeight = 6270;

// What resizing and the splitter change, all in twips.
struct MemoPaneTwips {
    int FoldersHeight = 0;
    // lvMemos, lblSplitter and txtSelectedMemoContent share this width.
    int MemosWidth = 0;
    int MemosHeight = 0;
    int SplitterTop = 0;
    int PreviewTop = 0;
    int PreviewHeight = 0;

    bool operator==(const MemoPaneTwips&) const = default;
};

// The panes as designed for the restored size, before the first resize.
MemoPaneTwips DesignedPanes();

// The panes for a window whose outer size is dOuterWidth x dOuterHeight twips, from the panes before.
MemoPaneTwips FormResize(double dOuterWidth, double dOuterHeight, const MemoPaneTwips& before);

// Where a splitter drag to dY twips below the splitter's top puts the panes; nothing when the
// move would leave the list or the preview too small (the drag goes on).
std::optional<MemoPaneTwips> MoveSplitter(const MemoPaneTwips& now, double dY);

} // namespace modMainLayout
