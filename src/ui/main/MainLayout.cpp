#include "ui/main/MainLayout.h"

#include <algorithm>
#include <cmath>

namespace modMainLayout {
namespace {
// The whole number nearest to d, a half going to the even neighbour.
int Nearest(double d) {
    return static_cast<int>(std::nearbyint(d));
}

constexpr int kMinFoldersHeight = 1500;
constexpr int kMinListHeight = 500;
// What the other controls and the window's border take beside and below the panes.
constexpr int kWidthBesideMemos = 3465;
constexpr int kHeightBesideFolders = 3405;
constexpr int kHeightBesidePanes = 2520;
// The splitter may come no nearer than this to the preview's bottom edge.
constexpr int kMinPreviewRoom = 560;
} // namespace

MemoPaneTwips DesignedPanes() {
    MemoPaneTwips panes;
    panes.FoldersHeight = kRestoredHeight - kHeightBesideFolders;
    panes.MemosWidth = kMinMemosWidth;
    panes.MemosHeight = 2160;
    panes.SplitterTop = kMemosTop + panes.MemosHeight;
    panes.PreviewTop = panes.SplitterTop + kSplitterHeight;
    panes.PreviewHeight = kRestoredHeight - kHeightBesidePanes - panes.MemosHeight - kSplitterHeight;
    return panes;
}

MemoPaneTwips FormResize(double dOuterWidth, double dOuterHeight, const MemoPaneTwips& before) {
    const int width = Nearest(dOuterWidth);
    const int height = Nearest(dOuterHeight);
    MemoPaneTwips after = before;
    after.FoldersHeight = std::max(height - kHeightBesideFolders, kMinFoldersHeight);

    // The memo list's columns follow their texts, not the window: the subject takes what is left.
    after.MemosWidth = std::max(width - kWidthBesideMemos, kMinMemosWidth);

    // The list keeps its share of the height that list, splitter and preview have together.
    const double share =
        static_cast<double>(before.MemosHeight) / (before.MemosHeight + kSplitterHeight + before.PreviewHeight);
    const int available = std::max(height - kHeightBesidePanes, kMinPanesHeight);
    after.MemosHeight = std::max(Nearest(share * available), kMinListHeight);
    after.SplitterTop = kMemosTop + after.MemosHeight;
    after.PreviewTop = after.SplitterTop + kSplitterHeight;
    after.PreviewHeight = std::max(available - after.MemosHeight - kSplitterHeight, 0);
    return after;
}

std::optional<MemoPaneTwips> MoveSplitter(const MemoPaneTwips& now, double dY) {
    const int top = Nearest(now.SplitterTop + dY);
    const int previewBottom = now.PreviewTop + now.PreviewHeight;
    if (dY == 0 || top - kMemosTop <= kMinListHeight || top >= previewBottom - kMinPreviewRoom)
        return std::nullopt;
    MemoPaneTwips after = now;
    after.MemosHeight = top - kMemosTop;
    after.SplitterTop = top;
    after.PreviewTop = top + kSplitterHeight;
    after.PreviewHeight = previewBottom - after.PreviewTop;
    return after;
}

} // namespace modMainLayout
