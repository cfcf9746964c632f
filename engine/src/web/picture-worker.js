// Decodes one picture from outside, away from the page's main loop, with the browser's own
// decoder. What the desktop's decoders refuse is refused here first, from the bytes alone: only
// PNG and JPEG, a declared size within the limit, whole files (every PNG chunk's checksum, a
// JPEG's end marker), no more JPEG scans than allowed, no CMYK JPEG. The pixels come back as
// straight RGBA, shrunk to the size the desktop shrinks them to.
"use strict";

var CRC = (function () {
  var t = new Int32Array(256);
  for (var n = 0; n < 256; n++) {
    var c = n;
    for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

function crc32(d, from, to) {
  var c = -1;
  for (var i = from; i < to; i++) c = CRC[(c ^ d[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function be32(d, i) {
  return ((d[i] << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3]) >>> 0;
}

function be16(d, i) {
  return (d[i] << 8) | d[i + 1];
}

var PNG_MAGIC = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
var PNG_ANCILLARY_LIMIT = 256 * 1024; // as the desktop's chunk limit

function pngLayout(d) {
  for (var i = 0; i < 8; i++) if (d[i] !== PNG_MAGIC[i]) return null;
  var w = 0, h = 0, idat = false, p = 8, first = true;
  while (p + 12 <= d.length) {
    var len = be32(d, p);
    if (len > 0x7fffffff || p + 12 + len > d.length) return null;
    var type = String.fromCharCode(d[p + 4], d[p + 5], d[p + 6], d[p + 7]);
    if (!/^[A-Za-z]{4}$/.test(type)) return null;
    if (crc32(d, p + 4, p + 8 + len) !== be32(d, p + 8 + len)) return null;
    var ancillary = (d[p + 4] & 0x20) !== 0;
    if (ancillary && len > PNG_ANCILLARY_LIMIT) return null;
    if (first !== (type === "IHDR")) return null;
    if (type === "IHDR") {
      if (len !== 13) return null;
      w = be32(d, p + 8);
      h = be32(d, p + 12);
      first = false;
    } else if (type === "IDAT") {
      idat = true;
    } else if (type === "IEND") {
      return idat ? {type: "image/png", w: w, h: h} : null;
    } else if (!ancillary) {
      // Critical chunks the decoder knows; any other makes the desktop refuse the file.
      if (type !== "PLTE") return null;
    }
    p += 12 + len;
  }
  return null; // cut short: no end chunk
}

// The marker walk of the desktop's decoder: the frame's size and components, the scans, the end.
function jpegLayout(d) {
  if (d[0] !== 0xff || d[1] !== 0xd8 || d[2] !== 0xff) return null;
  var w = 0, h = 0, comps = 0, scans = 0, frame = false, i = 2, n = d.length;
  while (i + 1 < n) {
    if (d[i] !== 0xff) return null;
    var m = d[i + 1];
    if (m === 0xff) { i++; continue; }
    if (m === 0xd9) return frame && scans > 0 ? {type: "image/jpeg", w: w, h: h, comps: comps, scans: scans} : null;
    if (m === 0x01 || (m >= 0xd0 && m <= 0xd7)) { i += 2; continue; }
    if (i + 4 > n) return null;
    var seg = be16(d, i + 2);
    if (seg < 2 || i + 2 + seg > n) return null;
    var sof = m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
    if (sof) {
      if (frame || seg < 8) return null;
      h = be16(d, i + 5);
      w = be16(d, i + 7);
      comps = d[i + 9];
      frame = true;
    }
    i += 2 + seg;
    if (m !== 0xda) continue;
    if (!frame) return null;
    scans++;
    while (i + 1 < n) {
      if (d[i] === 0xff && d[i + 1] !== 0x00 && !(d[i + 1] >= 0xd0 && d[i + 1] <= 0xd7) &&
          d[i + 1] !== 0xff)
        break;
      i++;
    }
  }
  return null; // cut short: no end marker
}

// The size the desktop shrinks a picture to: the asked side, aspect kept, a pixel at least.
function fitted(w, h, side) {
  if (!side || (w <= side && h <= side)) return {w: w, h: h};
  var scale = Math.min(side / w, side / h);
  return {w: Math.max(1, Math.floor(w * scale)), h: Math.max(1, Math.floor(h * scale))};
}

function refuse(id, why) {
  postMessage({id: id, ok: false, why: why});
}

onmessage = function (e) {
  var job = e.data;
  postMessage({id: job.id, started: true}); // the budget runs from here
  var d = new Uint8Array(job.bytes);
  var head = d.length >= 8 && d[0] === 0x89 ? pngLayout(d) : d.length >= 3 ? jpegLayout(d) : null;
  if (!head) return refuse(job.id, "not a whole PNG or JPEG");
  if (head.w < 1 || head.h < 1 || head.w > job.maxSide || head.h > job.maxSide)
    return refuse(job.id, "declared size over the limit");
  if (head.type === "image/jpeg" && (head.scans > job.maxScans || (head.comps !== 1 && head.comps !== 3)))
    return refuse(job.id, "JPEG refused");
  var blob = new Blob([d], {type: head.type});
  d = null;
  // The browser shrinks while it decodes: no full-size copy of the pixels is read back.
  var fit = fitted(head.w, head.h, job.fitSide);
  var options = {premultiplyAlpha: "none", colorSpaceConversion: "none"};
  if (fit.w !== head.w || fit.h !== head.h) {
    options.resizeWidth = fit.w;
    options.resizeHeight = fit.h;
    options.resizeQuality = "high";
  }
  createImageBitmap(blob, options).then(function (bmp) {
    if (bmp.width !== fit.w || bmp.height !== fit.h) return refuse(job.id, "size other than declared");
    var canvas = new OffscreenCanvas(fit.w, fit.h);
    var g = canvas.getContext("2d");
    g.drawImage(bmp, 0, 0);
    bmp.close();
    var px = g.getImageData(0, 0, fit.w, fit.h).data;
    postMessage({id: job.id, ok: true, w: fit.w, h: fit.h, pixels: px.buffer}, [px.buffer]);
  }, function () {
    refuse(job.id, "the browser could not decode it");
  });
};
