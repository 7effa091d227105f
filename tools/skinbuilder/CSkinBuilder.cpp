/*
 * Turns the skin's source folder into the viewer's data files. Load must run first: it reads every
 * layout in name order and checks each one against the icons. It then reads one word list per
 * localised suffix and requires a translation for every phrase any set uses. Write then renders
 * each set's containers, one per language with the default first. Each container is a run of
 * bitmap files whose start offsets go into the item records. One descriptor is written per set for
 * all its containers, followed by the logo and idle pictures.
 */
#include "tools/skinbuilder/CSkinBuilder.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/skinbuilder/SkinFiles.h"

namespace orvel::skinbuilder {

namespace fs = std::filesystem;

namespace {

// Each suffix names both the container suffix and, without its leading underscore, the word list
// file: _kr reads words/kr.txt.
constexpr const char* kLocalisedSuffixes[] = {"_kr", "_ch", "_pt"};

// Reads the whole file in binary mode. Returns false only when the file cannot be opened.
bool ReadText(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Copies the picture row by row into a width x height vector, top row first. Each pixel is in
// RGB32's 0xffRRGGBB form, which EncodeBitmapFile splits into channels.
std::vector<std::uint32_t> Pixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), image.width(),
                    pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()));
    return pixels;
}

std::vector<std::uint8_t> BitmapOf(const QImage& image)
{
    return EncodeBitmapFile(image.width(), image.height(), 24, Pixels(image));
}

} // namespace

// m_artist is built from m_source, which works because m_source is declared before it in the
// class.
CSkinBuilder::CSkinBuilder(std::string sourceFolder)
    : m_source(std::move(sourceFolder)), m_artist(m_source + "/icons")
{
}

bool CSkinBuilder::Load(std::string& error)
{
    // Both lists are cleared first, so a second Load starts afresh. If loading fails, they keep
    // whatever was read before the error.
    m_sets.clear();
    m_languages.clear();
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(m_source + "/sets", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".layout")
            files.push_back(it->path());
    // A missing sets folder sets ec and produces the same error as a folder with no layouts.
    if (ec || files.empty()) {
        error = m_source + "/sets: no layout files";
        return false;
    }
    // Sorting by path fixes the set order, and with it the order of Write's output and of its
    // errors.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string text;
        if (!ReadText(file, text)) {
            error = file.string() + ": cannot read";
            return false;
        }
        LayoutSet set;
        if (!ParseLayout(file.string(), file.stem().string(), text, set, error) ||
            !CheckLayout(set, [this](const std::string& name) { return m_artist.HasIcon(name); }, error))
            return false;
        m_sets.push_back(std::move(set));
    }
    // The default language comes first, with an empty suffix and no words. So WriteSet writes the
    // English container before any translation, and the later ones are compared against it.
    m_languages.push_back(Language{});
    for (const char* suffix : kLocalisedSuffixes) {
        const fs::path path = fs::path(m_source) / "words" / (std::string(suffix + 1) + ".txt");
        std::string text;
        Language language;
        language.suffix = suffix;
        if (!ReadText(path, text)) {
            error = path.string() + ": cannot read";
            return false;
        }
        if (!ParseWords(path.string(), text, language.words, error))
            return false;
        // Every phrase of every set must appear in every word list. The error points at the set
        // line that uses the missing phrase.
        for (const LayoutSet& set : m_sets)
            for (const auto& [words, line] : set.Words())
                if (!language.words.words.count(words)) {
                    error = set.path + ":" + std::to_string(line) + ": no translation of \"" + words + "\" in " + path.string();
                    return false;
                }
        m_languages.push_back(std::move(language));
    }
    return true;
}

bool CSkinBuilder::WriteSet(const LayoutSet& set, const std::string& rsc, const std::string& previewFolder,
                            std::string& error) const
{
    std::vector<const LayoutItem*> items;
    for (const LayoutItem& item : set.items)
        items.push_back(&item);
    // Records and pictures go out in id order, whatever order the layout uses. drawOrder moves
    // every picture first but keeps id order within the pictures and within the other items.
    std::sort(items.begin(), items.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    // The preview draws the pictures (panel backgrounds) under the controls.
    std::vector<const LayoutItem*> drawOrder = items;
    std::stable_partition(drawOrder.begin(), drawOrder.end(), [](const LayoutItem* i) { return i->kind == "picture"; });

    const bool localised = !set.Words().empty();
    std::vector<SkinItem> records;
    for (const Language& language : m_languages) {
        // A set without words has no localised containers. Any left over from an earlier build are
        // removed, and a failed removal is ignored.
        if (!language.suffix.empty() && !localised) {
            std::error_code ec;
            fs::remove(rsc + "/" + set.name + language.suffix + ".chk", ec);
            continue;
        }
        const WordList* words = language.suffix.empty() ? nullptr : &language.words;
        std::vector<std::uint8_t> container;
        std::vector<SkinItem> built;
        QImage preview(set.width, set.height, QImage::Format_RGB32);
        preview.fill(QColor(0x12, 0x15, 0x19));
        QPainter painter(&preview);
        std::map<int, QImage> images;
        for (const LayoutItem* item : items) {
            SkinItem record = ItemRecord(*item);
            if (item->HasImage()) {
                const QImage image = m_artist.Render(set, *item, words);
                // Each picture is stored as a complete bitmap file appended to the container. Its
                // item record holds the byte offset where that file starts.
                record.imageOffset = static_cast<std::int32_t>(container.size());
                const std::vector<std::uint8_t> bitmap = BitmapOf(image);
                container.insert(container.end(), bitmap.begin(), bitmap.end());
                images[item->id] = image;
            }
            built.push_back(record);
        }
        for (const LayoutItem* item : drawOrder) {
            if (item->HasImage()) {
                // Only the first w x h of each image is shown, which for a button is its
                // normal-state cell.
                painter.drawImage(QPoint(item->x, item->y), images[item->id], QRect(0, 0, item->w, item->h));
            } else if (item->kind != "point") {
                // Items without a picture, except points, are outlined: rect items in magenta and
                // the others in cyan. w - 1 and h - 1 make the outline cover exactly w x h pixels.
                painter.setPen(item->kind == "rect" ? QColor(255, 0, 255) : QColor(0, 200, 255));
                painter.drawRect(item->x, item->y, item->w - 1, item->h - 1);
            }
        }
        painter.end();
        // Every container of the set must hold its pictures at the same offsets.
        if (!records.empty() && records.size() == built.size()) {
            for (std::size_t k = 0; k < built.size(); ++k)
                if (built[k].imageOffset != records[k].imageOffset) {
                    error = set.path + ": pictures of " + language.suffix + " differ in size";
                    return false;
                }
        }
        records = built;
        if (!WriteBytes(rsc + "/" + set.name + (language.suffix.empty() ? "" : language.suffix) + ".chk", container, error))
            return false;
        if (!previewFolder.empty())
            preview.save(QString::fromStdString(previewFolder + "/" + set.name + language.suffix + ".png"));
    }
    // The descriptor is written once, from the last language's records, whose offsets the check
    // above has made equal to every other language's.
    return WriteBytes(rsc + "/" + set.name + ".dsc", EncodeDescriptor(records), error);
}

bool CSkinBuilder::Write(const std::string& outFolder, const std::string& previewFolder, std::string& error) const
{
    const std::string rsc = outFolder + "/rsc";
    std::error_code ec;
    // Folder creation errors are not reported here. A later write into a missing folder fails and
    // reports the error instead.
    fs::create_directories(rsc, ec);
    if (!previewFolder.empty())
        fs::create_directories(previewFolder, ec);
    for (const LayoutSet& set : m_sets)
        if (!WriteSet(set, rsc, previewFolder, error))
            return false;
    // && stops at the first failed write, so the idle picture is skipped when the logo cannot be
    // written.
    return WriteBytes(outFolder + "/logo.bmp", BitmapOf(m_artist.Logo(kLogoWidth, kLogoHeight)), error) &&
           WriteBytes(outFolder + "/ZivuRuza.bmp", BitmapOf(m_artist.Idle(kIdleWidth, kIdleHeight)), error);
}

} // namespace orvel::skinbuilder
