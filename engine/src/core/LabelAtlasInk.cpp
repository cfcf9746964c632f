/*
 * Finds how far the visible pixels of a label's text reach to the left and right, leaving out the
 * blank margins inside its cells. The picture is loaded again from its file, because the scan
 * needs its pixels, and the columns found for each cell are kept in gInk. inkSpan then places
 * those columns at each character's position and joins them into one span in the label's own
 * units.
 */
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Label.h"
#include "eng/Texture.h"
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace eng {

namespace {

struct Columns {
    int first = -1, last = -1; // picture columns of a cell's ink; -1 when it has none
};

struct AtlasInk {
    float pixelsPerUnit = 1; // picture pixels per design pixel
    std::vector<Columns> cells;
};

// Read once per picture and cell size: the picture is small and its cells never change.
std::map<std::string, AtlasInk> gInk;

// On failure the cell list stays empty. inkSpan stores that result too, so the file is not tried
// again under the same key, and the label reports no ink.
AtlasInk measure(const std::string& file, float itemW, float itemH, Size contentSize) {
    AtlasInk out;
    RefPtr<Image> image(Image::create());
    image->release(); // the RefPtr holds the only reference
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty() || !image->initWithImageFile(path) || contentSize.width <= 0) return out;
    // A picture 256 pixels wide with a content width of 128 gives 2, so an item 16 wide covers 32
    // pixels.
    out.pixelsPerUnit = static_cast<float>(image->getWidth()) / contentSize.width;
    const int cw = static_cast<int>(itemW * out.pixelsPerUnit + 0.5f);
    const int ch = static_cast<int>(itemH * out.pixelsPerUnit + 0.5f);
    if (cw <= 0 || ch <= 0) return out;
    const int cols = image->getWidth() / cw, rows = image->getHeight() / ch;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            Columns c;
            // Columns go left to right and one pixel at least half opaque is enough: the first hit
            // sets `first`, each later one moves `last`.
            for (int x = 0; x < cw; ++x)
                for (int y = 0; y < ch; ++y)
                    if (image->getPixel(col * cw + x, row * ch + y).a >= 128) {
                        if (c.first < 0) c.first = x;
                        c.last = x;
                        break;
                    }
            out.cells.push_back(c);
        }
    return out;
}

} // namespace

// When it returns false, left and right are untouched.
bool LabelAtlas::inkSpan(float& left, float& right) const {
    if (!texture_ || texture_->getFileName().empty()) return false;
    // The pixel width tells a Retina picture from its normal twin of the same name.
    const std::string key = texture_->getFileName() + "|" +
                            std::to_string(texture_->getPixelsWide()) + "|" +
                            std::to_string(itemW_) + "x" + std::to_string(itemH_);
    auto it = gInk.find(key);
    if (it == gInk.end())
        it = gInk.emplace(key, measure(texture_->getFileName(), itemW_, itemH_,
                                       texture_->getContentSize()))
                 .first;
    const AtlasInk& ink = it->second;
    bool any = false;
    for (size_t i = 0; i < text_.size(); ++i) {
        const int cell = static_cast<unsigned char>(text_[i]) - startChar_;
        if (cell < 0 || static_cast<size_t>(cell) >= ink.cells.size()) continue;
        const Columns& c = ink.cells[static_cast<size_t>(cell)];
        if (c.first < 0) continue;
        const float x0 = itemW_ * static_cast<float>(i);
        const float l = x0 + static_cast<float>(c.first) / ink.pixelsPerUnit;
        // `last` is inclusive, so 1 is added to reach the far edge of that column. With items 16
        // wide, 2 pixels per unit and ink in columns 4 to 27, character 1 spans 18 to 30.
        const float r = x0 + static_cast<float>(c.last + 1) / ink.pixelsPerUnit;
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    return any;
}

} // namespace eng
