#include "tools/simulator/CScenario.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "data/CPrivateProfile.h"
#include "data/LocalTime.h"
#include "tools/simulator/CFrameEncoder.h"

namespace orvel::sim {

namespace {

constexpr std::size_t kValueBuffer = 1024;
constexpr std::size_t kCameraNameBuffer = 255;   // names of up to 254 characters

std::string_view Trim(std::string_view s)
{
    constexpr std::string_view kSpace = " \t";
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The profile reader answers defaults for missing keys; two different
// defaults tell a missing key from one that is given.
std::optional<std::string> Value(const CPrivateProfile& ini, std::string_view section, std::string_view key,
                                 std::size_t buffer = kValueBuffer)
{
    std::string v = ini.GetString(section, key, "0", buffer);
    if (v == "0" && ini.GetString(section, key, "1", buffer) == "1")
        return std::nullopt;
    return v;
}

template <typename T>
bool ParseWhole(std::string_view s, T& out)
{
    s = Trim(s);
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

std::int64_t DaysFromCivil(int y, int m, int d)
{
    // Inverse of CivilFromDays: eras of 400 years that start on 1 March.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "YYYY-MM-DD HH:MM:SS" local, "YYYY-MM-DDTHH:MM:SSZ" UTC or "@<epoch seconds">.
bool ParseTime(std::string_view s, std::int64_t& out)
{
    s = Trim(s);
    if (s.starts_with('@'))
        return ParseWhole(s.substr(1), out) && out > 0 && out <= std::numeric_limits<std::int32_t>::max();

    const bool utc = s.size() == 20 && s[10] == 'T' && s[19] == 'Z';
    if (!utc && !(s.size() == 19 && s[10] == ' '))
        return false;
    if (s[4] != '-' || s[7] != '-' || s[13] != ':' || s[16] != ':')
        return false;
    int f[6] = {};
    const std::size_t pos[6] = {0, 5, 8, 11, 14, 17};
    const std::size_t len[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        if (!ParseWhole(s.substr(pos[i], len[i]), f[i]) || f[i] < 0)
            return false;
    if (!IsValidDate(f[0], f[1], f[2]) || f[3] > 23 || f[4] > 59 || f[5] > 59)
        return false;

    if (utc) {
        out = DaysFromCivil(f[0], f[1], f[2]) * 86400 + f[3] * 3600 + f[4] * 60 + f[5];
    } else {
        try {
            out = MakeLocalTime(f[0], f[1], f[2], f[3], f[4], f[5]);
        } catch (const std::invalid_argument&) {
            return false;
        }
    }
    return out > 0 && out <= std::numeric_limits<std::int32_t>::max();
}

// Seconds, or a count with the unit s, m or h.
bool ParseDuration(std::string_view s, std::int64_t& out)
{
    s = Trim(s);
    std::int64_t unit = 1;
    if (!s.empty() && (s.back() == 's' || s.back() == 'm' || s.back() == 'h')) {
        unit = s.back() == 'h' ? 3600 : s.back() == 'm' ? 60 : 1;
        s.remove_suffix(1);
    }
    std::int64_t count = 0;
    if (!ParseWhole(s, count) || count <= 0 || count > std::numeric_limits<std::int32_t>::max() / unit)
        return false;
    out = count * unit;
    return true;
}

// "0-3,7" or "all"; an empty list is allowed here and judged by the caller.
bool ParseChannels(std::string_view s, std::uint16_t& mask)
{
    mask = 0;
    s = Trim(s);
    if (EqualNoCase(s, "all")) {
        mask = kAllChannelMask;
        return true;
    }
    while (!s.empty()) {
        const std::size_t comma = s.find(',');
        const std::string_view item = Trim(s.substr(0, comma));
        s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
        const std::size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (!ParseWhole(item.substr(0, dash), first))
            return false;
        last = first;
        if (dash != std::string_view::npos && !ParseWhole(item.substr(dash + 1), last))
            return false;
        if (first < 0 || last >= kChannelCount || first > last)
            return false;
        for (int c = first; c <= last; ++c)
            mask = static_cast<std::uint16_t>(mask | (1u << c));
    }
    return true;
}

// Numbers and labels joined by '|'.
bool ParseEvent(std::string_view s, std::uint8_t& flags)
{
    unsigned value = 0;
    for (;;) {
        const std::size_t bar = s.find('|');
        const std::string_view part = Trim(s.substr(0, bar));
        unsigned v = 0;
        if (!ParseWhole(part, v)) {
            v = 0;
            for (unsigned f = 1; f <= 255 && v == 0; ++f)
                if (!EventLabel(static_cast<std::uint8_t>(f)).empty() &&
                    EqualNoCase(part, EventLabel(static_cast<std::uint8_t>(f))))
                    v = f;
        }
        if (v == 0 || v > 255)
            return false;
        value |= v;
        if (bar == std::string_view::npos)
            break;
        s = s.substr(bar + 1);
    }
    flags = static_cast<std::uint8_t>(value);
    return true;
}

class CParser {
public:
    CParser(std::string_view text, std::string& error) : m_ini(CPrivateProfile::FromText(text)), m_error(error) {}

    bool Run(Scenario& out)
    {
        Scenario s;
        if (!ReadBackup(s) || !ReadCameras(s))
            return false;
        for (int n = 1;; ++n) {
            const std::string section = "Stretch" + std::to_string(n);
            bool found = false;
            Stretch st;
            if (!ReadStretch(s, section, st, found))
                return false;
            if (!found)
                break;
            if (!s.stretches.empty() && st.start < s.stretches.back().end)
                return Fail(section, "Start", "begins before [Stretch" + std::to_string(n - 1) + "] ends");
            s.stretches.push_back(st);
        }
        if (s.stretches.empty())
            return Fail("Stretch1", "", "missing: a scenario records at least one stretch");
        out = std::move(s);
        return true;
    }

private:
    bool Fail(std::string_view section, std::string_view key, const std::string& what)
    {
        m_error = "[" + std::string(section) + "]" + (key.empty() ? "" : " " + std::string(key)) + ": " + what;
        return false;
    }
    bool Bad(std::string_view section, std::string_view key, const std::string& value, std::string_view expected)
    {
        return Fail(section, key, "'" + value + "' is not " + std::string(expected));
    }

    bool ReadInt(std::string_view section, std::string_view key, int lo, int hi, int& out)
    {
        const auto v = Value(m_ini, section, key);
        if (!v)
            return true;
        if (!ParseWhole(*v, out) || out < lo || out > hi)
            return Bad(section, key, *v, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return true;
    }

    bool ReadBackup(Scenario& s)
    {
        int frameBytes = static_cast<int>(s.frameBytes);
        int chromaFormat = s.chromaFormat;
        if (!ReadInt("Backup", "BlocksPerFile", 1, kMaxBlocksPerFile, s.blocksPerFile) ||
            !ReadInt("Backup", "FreeBlocks", 0, kMaxBlocksPerFile - 1, s.freeBlocks) ||
            !ReadInt("Backup", "FrameBytes", 0, static_cast<int>(kMaxFramePayload) - 1, frameBytes) ||
            !ReadInt("Backup", "Quality", 0, 255, s.quality))
            return false;
        s.frameBytes = static_cast<std::uint32_t>(frameBytes);
        if (s.blocksPerFile + s.freeBlocks > kMaxBlocksPerFile)
            return Fail("Backup", "FreeBlocks", "BlocksPerFile + FreeBlocks exceeds the 64 blocks of a data file");
        if (const auto v = Value(m_ini, "Backup", "ChromaFormat")) {
            if (!ParseWhole(*v, chromaFormat) || (chromaFormat != 9 && chromaFormat != 0))
                return Bad("Backup", "ChromaFormat", *v, "9 or 0");
            s.chromaFormat = static_cast<std::uint8_t>(chromaFormat);
        }
        if (const auto v = Value(m_ini, "Backup", "PictureSize"); v && !ParseSize(*v, s.pictureWidth, s.pictureHeight))
            return Bad("Backup", "PictureSize", *v, "a size like 352x240");
        return true;
    }

    static bool ParseSize(std::string_view text, int& width, int& height)
    {
        text = Trim(text);
        const std::size_t x = text.find_first_of("xX");
        return x != std::string_view::npos && ParseWhole(text.substr(0, x), width) &&
               ParseWhole(text.substr(x + 1), height);
    }

    // Whether the stretch's codec carries its picture size; the error names
    // the key that gave the size.
    bool CheckSize(const Scenario& s, const std::string& section, const Stretch& st)
    {
        const int w = s.WidthOf(st);
        const int h = s.HeightOf(st);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const std::string where = st.pictureWidth > 0 ? section : "Backup";
        switch (st.codec) {
        case StretchCodec::Own:
            if (!CFrameEncoder::IsCodableSize(w, h, s.chromaFormat))
                return Fail(where, "PictureSize",
                            size + " cannot be coded with ChromaFormat " + std::to_string(s.chromaFormat) +
                                " (width a multiple of 16, or 32 for ChromaFormat 0, up to 720; height up to 560)");
            break;
        case StretchCodec::Mjpg:
        case StretchCodec::Mp42:
            if (w < 16 || h < 16 || w % 2 != 0 || h % 2 != 0 || w > 720 || std::int64_t{w} * h > kMaxFramePayload)
                return Fail(where, "PictureSize", size + " is not an even size of 16x16 up to 720 wide and 376,320 pixels");
            break;
        case StretchCodec::Field:
            if (!((w == 320 && h == 240) || (w == 640 && h == 240) || (w == 640 && h == 480)))
                return Fail(where, "PictureSize", size + " is not a field-packed size (320x240, 640x240 or 640x480)");
            break;
        }
        return true;
    }

    // Letters I, P, S (own codec) and R (field); a P or R needs a key frame
    // of the stretch before it.
    static bool ParseFrameKinds(std::string_view text, StretchCodec codec, std::string& out)
    {
        text = Trim(text);
        out.clear();
        bool intraSeen = false;
        for (char c : text) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            if (c != 'I' && c != 'P' && !(c == 'S' && codec == StretchCodec::Own) &&
                !(c == 'R' && codec == StretchCodec::Field))
                return false;
            if ((c == 'P' || c == 'R') && !intraSeen)
                return false;
            intraSeen = intraSeen || c == 'I';
            out += c;
        }
        return !out.empty() && out.size() <= 256;
    }

    bool ReadCameras(Scenario& s)
    {
        if (const auto v = Value(m_ini, "Camera", "Number")) {
            int n = 0;
            if (!ParseWhole(*v, n))
                return Bad("Camera", "Number", *v, "a whole number");
            s.cameraNumber = n;
        }
        for (int c = 0; c < kChannelCount; ++c) {
            char key[8];
            std::snprintf(key, sizeof key, "Cam%02d", c);
            s.cameraNames[c] = Value(m_ini, "CamName", key, kCameraNameBuffer);
        }
        return true;
    }

    bool ReadStretch(const Scenario& s, const std::string& section, Stretch& st, bool& found)
    {
        const auto start = Value(m_ini, section, "Start");
        const auto duration = Value(m_ini, section, "Duration");
        const auto end = Value(m_ini, section, "End");
        const auto channels = Value(m_ini, section, "Channels");
        const auto event = Value(m_ini, section, "Event");
        const auto rate = Value(m_ini, section, "Rate");
        const auto audio = Value(m_ini, section, "Audio");
        const auto newFile = Value(m_ini, section, "NewFile");
        const auto frameKinds = Value(m_ini, section, "FrameKinds");
        const auto rotated = Value(m_ini, section, "Rotated");
        const auto codec = Value(m_ini, section, "Codec");
        const auto size = Value(m_ini, section, "PictureSize");
        found = start || duration || end || channels || event || rate || audio || newFile || frameKinds || rotated ||
                codec || size;
        if (!found)
            return true;

        if (!start)
            return Fail(section, "Start", "missing");
        if (!ParseTime(*start, st.start))
            return Bad(section, "Start", *start,
                       "a time like 2024-03-05 08:00:00, 2024-03-05T08:00:00Z or @1709625600");
        if (duration.has_value() == end.has_value())
            return Fail(section, "Duration", "give either Duration or End");
        if (duration) {
            std::int64_t seconds = 0;
            if (!ParseDuration(*duration, seconds))
                return Bad(section, "Duration", *duration, "a duration above 0 like 600, 90s, 10m or 2h");
            st.end = st.start + seconds;
            if (st.end > std::numeric_limits<std::int32_t>::max())
                return Fail(section, "Duration", "ends after the last storable time");
        } else {
            if (!ParseTime(*end, st.end))
                return Bad(section, "End", *end, "a time like 2024-03-05 08:00:00, 2024-03-05T08:00:00Z or @1709625600");
            if (st.end <= st.start)
                return Fail(section, "End", "'" + *end + "' is not after Start");
        }

        if (!channels)
            return Fail(section, "Channels", "missing");
        if (!ParseChannels(*channels, st.channels) || st.channels == 0)
            return Bad(section, "Channels", *channels, "a list of channels 0 to 15 like 0-3,7 or all");
        if (event && !ParseEvent(*event, st.eventFlags))
            return Bad(section, "Event", *event,
                       "event flags 1..255 or labels NORMAL MOTION SENSOR AUDIO PRE joined by |");
        if (rate) {
            if (!ParseWhole(*rate, st.framesPerSecond) || !(st.framesPerSecond >= 0.001) ||
                st.framesPerSecond > kMaxFramesPerSecond)
                return Bad(section, "Rate", *rate, "a frame rate above 0 and at most 30");
        }
        if (audio) {
            if (!ParseChannels(*audio, st.audioChannels))
                return Bad(section, "Audio", *audio, "a list of channels 0 to 15 like 0,1");
            if ((st.audioChannels & ~st.channels) != 0)
                return Fail(section, "Audio", "'" + *audio + "' names channels that are not in Channels");
        }
        if (newFile) {
            int flag = 0;
            if (!ParseWhole(*newFile, flag) || (flag != 0 && flag != 1))
                return Bad(section, "NewFile", *newFile, "0 or 1");
            st.newFile = flag == 1;
        }
        if (codec) {
            constexpr std::pair<std::string_view, StretchCodec> kCodecs[] = {
                {"own", StretchCodec::Own}, {"mjpg", StretchCodec::Mjpg},
                {"field", StretchCodec::Field}, {"mp42", StretchCodec::Mp42}};
            const auto it = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                         [&](const auto& k) { return EqualNoCase(Trim(*codec), k.first); });
            if (it == std::end(kCodecs))
                return Bad(section, "Codec", *codec, "own, mjpg, field or mp42");
            st.codec = it->second;
        }
        if (frameKinds && !ParseFrameKinds(*frameKinds, st.codec, st.frameKinds))
            return Bad(section, "FrameKinds", *frameKinds,
                       "a pattern of I, P, S (own codec) and R (field) of up to 256 letters with an I before the "
                       "first P or R");
        if (rotated) {
            int flag = 0;
            if (!ParseWhole(*rotated, flag) || (flag != 0 && flag != 1))
                return Bad(section, "Rotated", *rotated, "0 or 1");
            st.rotated = flag == 1;
            if (st.rotated && st.codec != StretchCodec::Own && st.codec != StretchCodec::Mjpg)
                return Fail(section, "Rotated", "only own and mjpg frames are stored block-rotated");
        }
        if (size && !ParseSize(*size, st.pictureWidth, st.pictureHeight))
            return Bad(section, "PictureSize", *size, "a size like 352x240");
        return CheckSize(s, section, st);
    }

    CPrivateProfile m_ini;
    std::string& m_error;
};

} // namespace

bool Scenario::HasCameraSettings() const
{
    if (cameraNumber)
        return true;
    for (const auto& name : cameraNames)
        if (name)
            return true;
    return false;
}

bool ParseScenario(std::string_view text, Scenario& out, std::string& error)
{
    return CParser(text, error).Run(out);
}

bool LoadScenario(const std::string& path, Scenario& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseScenario(text, out, error);
}

std::string_view DemoScenarioText()
{
    return R"([Backup]
BlocksPerFile=6
FreeBlocks=2

[Camera]
Number=16
[CamName]
Cam00=Gate
Cam01=Lobby
Cam02=Parking
Cam07=Warehouse

; Day 1: the morning on every camera, with sound at the gate and lobby.
[Stretch1]
Start=2024-03-05 07:58:00
Duration=3m
Channels=all
Event=NORMAL
Rate=1
Audio=0,1

[Stretch2]
Start=2024-03-05 09:15:00
Duration=4m
Channels=0-3
Event=MOTION
Rate=1

[Stretch3]
Start=2024-03-05 10:40:00
Duration=3m
Channels=4-7
Event=SENSOR
Rate=1

[Stretch4]
Start=2024-03-05 11:05:00
Duration=3m
Channels=8,9
Event=MOTION|SENSOR
Rate=2
Audio=8

[Stretch5]
Start=2024-03-05 13:20:00
Duration=2m
Channels=10
Event=AUDIO
Rate=1
Audio=10
FrameKinds=IPPPPSPPPP

[Stretch6]
Start=2024-03-05 14:00:00
Duration=2m
Channels=11
Event=SENSOR|AUDIO
Rate=1
Rotated=1

; Cameras of other kinds: Motion-JPEG with block-rotated key frames, MPEG-4,
; field-packed Motion-JPEG with change maps and repeats.
[Stretch7]
Start=2024-03-05 15:30:00
Duration=2m
Channels=12
Event=MOTION|AUDIO
Rate=1
Codec=mjpg
PictureSize=360x240
Rotated=1

[Stretch8]
Start=2024-03-05 16:45:00
Duration=2m
Channels=13
Event=MOTION|SENSOR|AUDIO
Rate=1
Codec=mp42

; Pre-event frames, then the motion they lead up to.
[Stretch9]
Start=2024-03-05 18:00:00
Duration=1m
Channels=14,15
Event=PRE
Rate=1
Codec=field
PictureSize=320x240
FrameKinds=IPPPRPPPPR

[Stretch10]
Start=2024-03-05 18:01:00
Duration=4m
Channels=14,15
Event=MOTION
Rate=1

; Night watch over midnight, in a new data file.
[Stretch11]
Start=2024-03-05 23:50:00
Duration=20m
Channels=all
Event=NORMAL
Rate=0.1
NewFile=1

; Day 2.
[Stretch12]
Start=2024-03-06 06:30:00
Duration=3m
Channels=0-7
Event=NORMAL
Rate=1
Audio=0

[Stretch13]
Start=2024-03-06 08:10:00
Duration=2m
Channels=2,3
Event=MOTION
Rate=5

[Stretch14]
Start=2024-03-06 12:00:00
Duration=30m
Channels=all
Event=NORMAL
Rate=0.05
)";
}

} // namespace orvel::sim
