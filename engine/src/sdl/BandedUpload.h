// A big picture copied into its texture a band of rows at a time.
#pragma once
#include "eng/Image.h"
#include "eng/Ref.h"
#include "eng/Texture.h"
#include <cstddef>
#include <memory>
#include <string>

namespace eng {

/// Copying a big picture into its texture takes longer than a frame has to spare on a slow
/// renderer, so a picture decoded ahead goes in bands of about kBandBytes, one band a frame.
class BandedUpload {
  public:
    static constexpr size_t kBandBytes = 1u << 20;
    /// An upload of the decoded picture into a new texture; null when the picture is small
    /// enough to go in one piece, or the renderer cannot take it.
    static std::unique_ptr<BandedUpload> start(const std::string& file, Image* decoded);
    /// Copies the next band, or all that is left; true once the last row is in.
    bool step(bool all);
    const std::string& file() const { return file_; }
    /// The texture being filled; whole once step has said so.
    Texture* texture() const { return texture_.get(); }

  private:
    BandedUpload() = default;
    std::string file_;
    RefPtr<Image> image_;
    RefPtr<Texture> texture_;
    int rows_ = 0, bandRows_ = 0; // done, and a band's
};

} // namespace eng
