#include "export/CSnapshotSave.h"
#include "base/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <QImage>
#include <QStringDecoder>

#include "base/ByteReader.h"
#include "base/BitmapInfoHeader.h"
#include "decode/CDib.h"
#include "decode/JpegSession.h"
#include "decode/VideoPixel.h"
#include "data/CSourceReadLog.h"
#include "export/ExportManifest.h"
#include "export/CSnapshotText.h"
#include "watermark/Stampel.h"

namespace orvel {

namespace {

constexpr int kMaxSide = 16384;            // far beyond the recorder's pictures; keeps sizes in range
constexpr std::uint8_t kJpegKey = 203;
constexpr int kJpegQuality = 90;
constexpr std::size_t kBmpPixelOffset = 58;   // 14 + 40 + a 4-byte gap

SnapshotResult Failure(SnapshotError error, std::string message, std::string detail, std::string path = {})
{
    return {error, std::move(message), std::move(detail), std::move(path), 0, {}};
}

std::string Cause(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::size_t RowBytes(int width) { return static_cast<std::size_t>(width) * 3; }

// Camera names are bytes from the recorder: UTF-8 where they decode as such,
// otherwise taken byte for byte.
QString CameraText(const std::string& name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    return utf8.hasError() ? QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) : text;
}

// Burns the camera name and the time stamp into a top-down picture through a
// 4-byte-a-pixel image (blue, green, red, unused in memory).
void BurnText(SnapshotPicture& picture, const std::string& cameraName, const std::string& timeText, int timeX,
              int timeY)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* src = picture.pixels.data() + RowBytes(picture.width) * static_cast<std::size_t>(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    const CSnapshotText text;
    text.DrawOutlined(image, CameraText(cameraName), 5, 3);
    text.DrawOutlined(image, QString::fromLatin1(timeText.c_str()), timeX, timeY);
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* dst = picture.pixels.data() + RowBytes(picture.width) * static_cast<std::size_t>(y);
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < picture.width; ++x, dst += 3) {
            dst[0] = static_cast<std::uint8_t>(qBlue(src[x]));
            dst[1] = static_cast<std::uint8_t>(qGreen(src[x]));
            dst[2] = static_cast<std::uint8_t>(qRed(src[x]));
        }
    }
}

// The first JPEG of a snapshot: baseline, quality 90, colour without
// subsampling (every component sampled 1 x 1), from top-down BGR rows.
bool EncodeJpeg444(const SnapshotPicture& picture, std::vector<std::uint8_t>& out)
{
    JpegPicture rows;
    rows.width = picture.width;
    rows.height = picture.height;
    rows.colourSpace = JCS_EXT_BGR;   // YCbCr in the file
    rows.row = [&picture](int y) { return picture.pixels.data() + RowBytes(picture.width) * static_cast<std::size_t>(y); };
    JpegCompressOptions options;
    options.quality = kJpegQuality;
    options.fullChroma = true;
    return CompressJpeg(rows, options, out);
}

} // namespace

bool CSnapshotSave::PreparePicture(const SnapshotInput& in, SnapshotPicture& out)
{
    const int w = in.width, h = in.height;
    const bool yuy2 = in.format == SnapshotPixelFormat::Yuy2;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || (yuy2 && w % 2 != 0) ||
        (!yuy2 && in.format != SnapshotPixelFormat::Bgr24BottomUp))
        return false;
    const std::size_t srcRow = static_cast<std::size_t>(w) * (yuy2 ? 2 : 3);
    if (in.pixels.size() < srcRow * static_cast<std::size_t>(h))
        return false;

    // A field picture (twice its height still below its width) gets each row twice.
    const int factor = 2 * h < w ? 2 : 1;
    const std::size_t row = RowBytes(w);
    out.width = w;
    out.height = h * factor;
    out.bottomUp = true;
    out.pixels.assign(row * static_cast<std::size_t>(out.height), 0);
    for (int y = 0; y < h; ++y) {   // y counts rows in the source's memory order
        std::uint8_t* dst = out.pixels.data() + row * static_cast<std::size_t>(y) * factor;
        if (yuy2) {
            // YUY2 comes top row first: its row y is the picture's row h - 1 - y from the bottom.
            const std::uint8_t* src = in.pixels.data() + srcRow * static_cast<std::size_t>(h - 1 - y);
            for (int x = 0; x < w; x += 2, src += 4) {
                video::YuvToRgb(src[0], src[1], src[3], dst + 3 * x);
                video::YuvToRgb(src[2], src[1], src[3], dst + 3 * x + 3);
            }
        } else {
            std::copy_n(in.pixels.data() + srcRow * static_cast<std::size_t>(y), row, dst);
        }
        if (factor == 2)
            std::copy_n(dst, row, dst + row);
    }
    return true;
}

bool CSnapshotSave::PrepareTextRendering() { return CSnapshotText::EnsureGuiApplication(); }

SnapshotResult CSnapshotSave::Save(const SnapshotInput& in, const std::string& targetPath, SnapshotFormat format)
{
    LocalFields t;
    try {
        t = ToLocalFields(in.time);
    } catch (const std::invalid_argument& e) {
        return Failure(SnapshotError::BadPicture, {}, e.what());
    }
    SnapshotPicture prepared;
    if (!PreparePicture(in, prepared))
        return Failure(SnapshotError::BadPicture, {}, "the picture is empty, too large or shorter than its size");
    if (!PrepareTextRendering())
        return Failure(SnapshotError::NoTextRendering, {}, "text cannot be drawn without a QGuiApplication");

    // Texts and files are made top row first.
    SnapshotPicture picture{std::vector<std::uint8_t>(prepared.pixels.size()), prepared.width, prepared.height, false};
    const std::size_t row = RowBytes(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(prepared.pixels.data() + row * static_cast<std::size_t>(picture.height - 1 - y), row,
                    picture.pixels.data() + row * static_cast<std::size_t>(y));

    const std::string timeText = SnapshotTimeText(t, in.milliseconds, format);
    const std::string path = SnapshotPath(targetPath, format, in.cameraName, t, in.milliseconds);
    // A manifest left from an earlier still of this name would vouch for a
    // file about to be replaced, also when this save fails.
    if (in.source)
        RemoveManifest(path);
    SnapshotResult result;
    if (format == SnapshotFormat::Bmp) {
        BurnText(picture, in.cameraName, timeText, picture.width - 125, picture.height - 17);
        result = WriteBmp(picture, path);
    } else {
        const bool small = picture.width < 640;
        BurnText(picture, in.cameraName, timeText, small ? 195 : 515, small ? 223 : 446);
        result = WriteJpeg(picture, path);
    }
    if (result.Ok() && in.source)
        WriteStillManifest(in, format, result);
    return result;
}

void CSnapshotSave::WriteStillManifest(const SnapshotInput& in, SnapshotFormat format, SnapshotResult& result)
{
    const SnapshotSource& source = *in.source;
    ManifestRequest what;
    what.kind = "still";
    what.format = format == SnapshotFormat::Bmp ? "bmp" : "jpeg";
    what.channel = source.channel;
    what.cameraName = in.cameraName;
    what.startTime = source.requestedTime;
    const std::int64_t shownMs = in.time * 1000 + in.milliseconds;
    const CSourceReadLog none;
    ExportManifest manifest;
    std::string error;
    if (BeginManifest(manifest, source.program, source.backupFolder, what, source.reads ? *source.reads : none, shownMs,
                      shownMs, error) &&
        WriteManifest(manifest, result.path, error)) {
        result.manifestPath = ManifestPath(result.path);
        return;
    }
    result.error = SnapshotError::ManifestFailed;
    result.detail = "the manifest was not written: " + error;
}

SnapshotResult CSnapshotSave::WriteBmp(const SnapshotPicture& topDown, const std::string& path)
{
    const int w = topDown.width, h = topDown.height;
    // Rows padded to 4 bytes as every BMP reader expects; the recorder's
    // widths are multiples of 4, where this adds nothing.
    const std::size_t row = RowBytes(w), fileRow = (row + 3) / 4 * 4;
    const std::size_t pixelBytes = fileRow * static_cast<std::size_t>(h);

    // First pass: 14-byte file header, the 40-byte header, a 4-byte gap, pixels bottom row first.
    std::vector<std::uint8_t> head(kBmpPixelOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    PutU32(&head[2], static_cast<std::uint32_t>(pixelBytes + kBmpPixelOffset));
    PutU32(&head[10], static_cast<std::uint32_t>(kBmpPixelOffset));
    BitmapInfoHeader info;
    info.biWidth = w;
    info.biHeight = h;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
    info.Store(&head[CDib::kFileHeaderSize]);
    std::vector<std::uint8_t> pixels(pixelBytes, 0);
    for (int y = 0; y < h; ++y)
        std::copy_n(topDown.pixels.data() + row * static_cast<std::size_t>(h - 1 - y), row,
                    pixels.data() + fileRow * static_cast<std::size_t>(y));

    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure(SnapshotError::CannotCreateBitmap, "Can't create a bitmap file", Cause("create"), path);
    if (!WriteAll(fd, head.data(), head.size()) || !WriteAll(fd, pixels.data(), pixels.size())) {
        const std::string cause = Cause("write");
        ::close(fd);
        return Failure(SnapshotError::CannotWriteBitmap, "Can't write a bitmap file", cause, path);
    }
    if (::close(fd) != 0)
        return Failure(SnapshotError::CannotCloseBitmap, "Can't close a bitmap file", Cause("close"), path);

    // Second pass: read back, watermark the rows as loaded (bottom row first), store again.
    CDib dib;
    if (!dib.Load(path) || !dib.HasAllPixels())
        return Failure(SnapshotError::CannotReloadBitmap, {}, "the bitmap just written does not read back", path);
    // Stampel takes unpadded rows.
    std::vector<std::uint8_t> rows(row * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(dib.Bits().data() + fileRow * static_cast<std::size_t>(y), row,
                    rows.data() + row * static_cast<std::size_t>(y));
    const int stampel = DVRWMEmbed(rows.data(), h, w, 24);
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + row * static_cast<std::size_t>(y), row,
                    dib.Bits().data() + fileRow * static_cast<std::size_t>(y));
    // Stored with truncation: the rewrite (pixels at 54) is 4 bytes shorter
    // than the first pass and must leave no stale tail behind.
    if (dib.Store(path) == 0)
        return Failure(SnapshotError::CannotWriteBitmap, "Can't write a bitmap file", Cause("rewrite"), path);
    SnapshotResult done;
    done.path = path;
    done.stampelResult = stampel;
    return done;
}

SnapshotResult CSnapshotSave::WriteJpeg(const SnapshotPicture& topDown, const std::string& path)
{
    std::vector<std::uint8_t> jpeg;
    if (!EncodeJpeg444(topDown, jpeg))
        return Failure(SnapshotError::CannotWriteJpeg, "Can't write a JPG file", "the JPEG encoder failed", path);
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
        if (!f || std::fwrite(jpeg.data(), 1, jpeg.size(), f.get()) != jpeg.size() || std::fclose(f.release()) != 0)
            return Failure(SnapshotError::CannotWriteJpeg, "Can't write a JPG file", Cause("write"), path);
    }
    // The watermark pass: read back (checking, counting only) and write again with the mark.
    int percent = 0;
    JpegResult r = ReadJpegStill(&m_jpeg, m_watermark, path, true, kJpegKey, &percent, true);
    if (r == JpegResult::Ok)
        r = WriteJpegStill(&m_jpeg, m_watermark, path, true, kJpegQuality, kJpegKey);
    if (r != JpegResult::Ok)
        return Failure(SnapshotError::JpegWatermarkFailed, {}, std::string("watermark pass: ") + JpegResultText(r),
                       path);
    SnapshotResult done;
    done.path = path;
    return done;
}

SnapshotResult SaveSnapshot(const SnapshotInput& in, const std::string& targetPath, SnapshotFormat format)
{
    CSnapshotSave save;
    return save.Save(in, targetPath, format);
}

} // namespace orvel
