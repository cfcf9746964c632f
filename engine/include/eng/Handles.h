// Backend objects as the engine's public headers see them: opaque, only passed along.
#pragma once

namespace eng {

/// What frames are drawn with (a window's or an offscreen surface's renderer).
struct RenderHandle;
/// A picture uploaded to a renderer.
struct TextureHandle;
/// Decoded pixels in memory.
struct PixelsHandle;

} // namespace eng
