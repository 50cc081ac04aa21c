/*
 * Lists and drives scanners through the SANE C library and turns the bytes they send into QImages.
 * The backend initialises SANE at the first listing or opening, and an opened device owns its SANE
 * handle until it is destroyed. A scan goes page by page: the frames of a page, either one or
 * several single-colour passes, are read into memory and then combined into an image. A failure to
 * start, list, open, set an option or scan is put as a Portuguese message into the caller's
 * optional error string. The backend in use can be replaced by the caller.
 */
#include "SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>
#include <QHash>
#include <cstring>
#include <vector>

namespace {

QString statusText(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY: return QStringLiteral("O scanner está ocupado.");
    case SANE_STATUS_JAMMED: return QStringLiteral("Papel preso no alimentador do scanner.");
    case SANE_STATUS_NO_DOCS: return QStringLiteral("Não há documentos no alimentador do scanner.");
    case SANE_STATUS_COVER_OPEN: return QStringLiteral("A tampa do scanner está aberta.");
    case SANE_STATUS_IO_ERROR: return QStringLiteral("Erro de comunicação com o scanner.");
    case SANE_STATUS_NO_MEM: return QStringLiteral("Memória insuficiente para a digitalização.");
    case SANE_STATUS_ACCESS_DENIED: return QStringLiteral("Acesso ao scanner negado.");
    case SANE_STATUS_INVAL: return QStringLiteral("Valor não aceito pelo scanner.");
    case SANE_STATUS_UNSUPPORTED: return QStringLiteral("Operação não suportada pelo scanner.");
    // A status without a translation of its own shows SANE's text after a Portuguese lead-in.
    default: return QStringLiteral("Falha do scanner: %1.").arg(QString::fromLocal8Bit(sane_strstatus(status)));
    }
}

// Titles of the well-known options in the users' language; others keep the backend's title.
QString optionTitle(const SANE_Option_Descriptor* d)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral(SANE_NAME_SCAN_MODE), QStringLiteral("Modo")},
        {QStringLiteral(SANE_NAME_SCAN_RESOLUTION), QStringLiteral("Resolução")},
        {QStringLiteral(SANE_NAME_SCAN_SOURCE), QStringLiteral("Origem")},
        {QStringLiteral(SANE_NAME_BIT_DEPTH), QStringLiteral("Profundidade de cor")},
        {QStringLiteral(SANE_NAME_SCAN_TL_X), QStringLiteral("Esquerda")},
        {QStringLiteral(SANE_NAME_SCAN_TL_Y), QStringLiteral("Topo")},
        {QStringLiteral(SANE_NAME_SCAN_BR_X), QStringLiteral("Direita")},
        {QStringLiteral(SANE_NAME_SCAN_BR_Y), QStringLiteral("Base")},
        {QStringLiteral(SANE_NAME_BRIGHTNESS), QStringLiteral("Brilho")},
        {QStringLiteral(SANE_NAME_CONTRAST), QStringLiteral("Contraste")},
        {QStringLiteral(SANE_NAME_PREVIEW), QStringLiteral("Pré-visualização")},
    };
    // SANE option names are fixed identifiers shared by the backends, so the lookup goes by name
    // and not by the title, which is free text.
    const QString name = QString::fromLatin1(d->name ? d->name : "");
    const auto it = titles.constFind(name);
    if (it != titles.constEnd())
        return *it;
    return QString::fromUtf8(d->title ? d->title : d->name);
}

QString unitText(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return QStringLiteral("px");
    case SANE_UNIT_BIT: return QStringLiteral("bit");
    case SANE_UNIT_MM: return QStringLiteral("mm");
    case SANE_UNIT_DPI: return QStringLiteral("dpi");
    case SANE_UNIT_PERCENT: return QStringLiteral("%");
    case SANE_UNIT_MICROSECOND: return QStringLiteral("µs");
    // A value without a unit gets an empty string.
    default: return {};
    }
}

// Whether the user may set this option in the dialog: an active, software-settable single value
// that is not one of the backend's advanced or test options.
bool userOption(const SANE_Option_Descriptor* d)
{
    if (!d || !d->name || !*d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)
        || (d->cap & SANE_CAP_ADVANCED))
        return false;
    // Only types that one input field can edit pass. The size test rejects arrays: a table of 256
    // words has a size of 1024 bytes, not 4. Buttons and group headings end in the default branch.
    switch (d->type) {
    case SANE_TYPE_BOOL:
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED:
        return d->size == SANE_Int(sizeof(SANE_Word));
    case SANE_TYPE_STRING:
        return true;
    default:
        return false;
    }
}

// One frame as read: its parameters and bytes.
struct Frame {
    SANE_Parameters params{};
    QByteArray data;
    // Complete lines actually held in data, which may be fewer than params announces; readPage
    // sets it and toImage relies on it to stay inside the bytes.
    int lines = 0;
};

// A sample 0..255 of a frame: channel c of pixel x on line y, for `channels` interleaved channels.
int sample(const Frame& f, int x, int y, int c, int channels)
{
    // Lines are bytes_per_line apart, which may include padding after the last pixel. There is no
    // bounds check here, so callers keep y below f.lines.
    const uchar* line = reinterpret_cast<const uchar*>(f.data.constData()) + qsizetype(y) * f.params.bytes_per_line;
    const int depth = f.params.depth;
    const qsizetype index = qsizetype(x) * channels + c;
    if (depth == 1) {
        // The leftmost pixel is the highest bit: index 10 is in byte 1 under mask 0x20.
        const bool bit = line[index / 8] & (0x80 >> (index % 8));
        // One-bit grey is line art, where a set bit is black; a set colour bit is that colour on.
        if (channels == 1)
            return bit ? 0 : 255;
        return bit ? 255 : 0;
    }
    if (depth == 16) {
        quint16 v;
        // SANE delivers 16-bit samples in the machine's byte order, so they are copied as they are
        // and only the high byte is kept: 0xC8F0 becomes 0xC8, which is 200.
        std::memcpy(&v, line + index * 2, 2);
        return v >> 8;
    }
    return line[index];
}

QImage toImage(const QList<Frame>& frames)
{
    if (frames.isEmpty())
        return {};
    // The first frame sets the size and the kind of the whole image; later frames matter only for
    // the three-pass case.
    const Frame& first = frames.first();
    const int width = first.params.pixels_per_line;
    const int height = first.lines;
    if (width <= 0 || height <= 0)
        return {};
    if (first.params.format == SANE_FRAME_GRAY) {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            // Rows are fetched one by one because QImage pads each to a multiple of four bytes, so
            // they do not follow each other directly at all widths.
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sample(first, x, y, 0, 1));
        }
        return image;
    }
    QImage image(width, height, QImage::Format_RGB888);
    if (first.params.format == SANE_FRAME_RGB) {
        for (int y = 0; y < height; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = uchar(sample(first, x, y, c, 3));
        }
        return image;
    }
    // Three passes, one colour each.
    image.fill(Qt::black);
    // Each pass holds one sample per pixel and fills its own byte of the RGB triple. A pass that
    // is shorter or narrower than the first leaves its colour at 0 in the rest, thanks to the
    // black fill.
    for (const Frame& f : frames) {
        const int c = f.params.format == SANE_FRAME_RED ? 0 : f.params.format == SANE_FRAME_GREEN ? 1 : 2;
        const int lines = std::min(height, f.lines);
        for (int y = 0; y < lines; ++y) {
            uchar* out = image.scanLine(y);
            for (int x = 0; x < std::min(width, f.params.pixels_per_line); ++x)
                out[x * 3 + c] = uchar(sample(f, x, y, 0, 1));
        }
    }
    return image;
}

// An open scanner. It owns the handle and closes it on destruction, so it must be gone before the
// backend calls sane_exit, which invalidates every handle.
class SaneDevice : public ScanDevice {
public:
    SaneDevice(SANE_Handle handle, QString name) : m_handle(handle), m_name(std::move(name)) {}
    ~SaneDevice() override { sane_close(m_handle); }

    QString name() const override { return m_name; }

    QList<ScanOption> options() override
    {
        QList<ScanOption> out;
        const int count = optionCount();
        // Option 0 is not a setting: its value is the number of options, itself included.
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!userOption(d))
                continue;
            ScanOption o;
            o.name = QString::fromLatin1(d->name);
            o.title = optionTitle(d);
            o.description = QString::fromUtf8(d->desc ? d->desc : "");
            o.unit = unitText(d->unit);
            o.value = value(i, d);
            switch (d->type) {
            case SANE_TYPE_BOOL: o.kind = ScanOption::Kind::Bool; break;
            case SANE_TYPE_INT: o.kind = ScanOption::Kind::Int; break;
            case SANE_TYPE_FIXED: o.kind = ScanOption::Kind::Fixed; break;
            default: o.kind = ScanOption::Kind::String; break;
            }
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                // The list ends with a null pointer.
                for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                    o.choices << QString::fromUtf8(*s);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                const SANE_Word* w = d->constraint.word_list;
                // Element 0 holds the number of values that follow: {3, 150, 300, 600} gives the
                // choices 150, 300 and 600.
                for (int k = 1; w && k <= w[0]; ++k)
                    o.choices << (d->type == SANE_TYPE_FIXED ? QVariant(SANE_UNFIX(w[k])) : QVariant(int(w[k])));
            } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                const SANE_Range* r = d->constraint.range;
                o.hasRange = true;
                const bool fixed = d->type == SANE_TYPE_FIXED;
                o.min = fixed ? SANE_UNFIX(r->min) : r->min;
                o.max = fixed ? SANE_UNFIX(r->max) : r->max;
                // A quant of 0 means that SANE names no step, so a step of 0 must not be taken as
                // an increment.
                o.step = fixed ? SANE_UNFIX(r->quant) : r->quant;
            }
            out << o;
        }
        return out;
    }

    // Finds the option by its SANE name and converts the value to the option's own type. It does
    // not apply userOption, so options left out of the list can also be addressed by name.
    bool setOption(const QString& name, const QVariant& v, QString* error) override
    {
        const int count = optionCount();
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d || !d->name || name != QLatin1String(d->name))
                continue;
            // Stays in force for types the switch does not handle, which are thus reported as a
            // value not accepted.
            SANE_Status status = SANE_STATUS_INVAL;
            SANE_Int info = 0;
            switch (d->type) {
            case SANE_TYPE_BOOL: {
                SANE_Word w = v.toBool() ? SANE_TRUE : SANE_FALSE;
                status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, &info);
                break;
            }
            case SANE_TYPE_INT: {
                SANE_Word w = SANE_Word(v.toInt());
                status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, &info);
                break;
            }
            case SANE_TYPE_FIXED: {
                // SANE's fixed-point words have 16 fraction bits: 210.5 becomes 13795328.
                SANE_Word w = SANE_FIX(v.toDouble());
                status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, &w, &info);
                break;
            }
            case SANE_TYPE_STRING: {
                QByteArray text = v.toString().toUtf8();
                // The backend may use the whole d->size bytes, so the buffer is at least that long
                // and padded with zeros. With a size of 8, "Color" takes 5 bytes and 3 zeros
                // follow. Longer text enlarges the buffer, so the text always keeps its
                // terminator.
                QByteArray buffer(std::max<qsizetype>(d->size, text.size() + 1), '\0');
                std::memcpy(buffer.data(), text.constData(), size_t(std::min<qsizetype>(text.size(), buffer.size() - 1)));
                status = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buffer.data(), &info);
                break;
            }
            default:
                break;
            }
            if (status != SANE_STATUS_GOOD) {
                if (error)
                    *error = statusText(status);
                return false;
            }
            return true;
        }
        if (error)
            *error = QStringLiteral("O scanner não tem a opção %1.").arg(name);
        return false;
    }

    // Three outcomes differ for the caller: a cancelled scan returns an empty list and leaves
    // error untouched, a failure sets error but still returns the pages read before it, and
    // success returns the pages alone.
    QList<QImage> acquire(const ScanProgress& progress, QString* error) override
    {
        QList<QImage> pages;
        // A feeder gives pages until it is empty; a flatbed gives one.
        const bool feeder = usesFeeder();
        // Ends the loop even if a feeder never reports that it is empty; the pages read so far
        // then count as a normal result.
        constexpr int kMaxPages = 500;
        for (int page = 1; page <= kMaxPages; ++page) {
            QList<Frame> frames;
            bool cancelled = false;
            const SANE_Status status = readPage(page, progress, frames, cancelled);
            if (cancelled) {
                sane_cancel(m_handle);
                return {};
            }
            // An empty feeder is the normal end once a page has been read, but on the first page
            // it falls through and is reported as an error.
            if (status == SANE_STATUS_NO_DOCS && page > 1)
                break;
            if (status != SANE_STATUS_GOOD) {
                sane_cancel(m_handle);
                if (error)
                    *error = statusText(status);
                return pages;
            }
            const QImage image = toImage(frames);
            if (!image.isNull())
                pages << image;
            // On a flatbed another start would scan the same sheet again.
            if (!feeder)
                break;
        }
        // SANE requires this call to finish the scan even after success. It is not made between
        // pages because it would end the feeder's batch.
        sane_cancel(m_handle);
        return pages;
    }

private:
    int optionCount() const
    {
        // Stays 0 on failure, so the loops over the options simply find none.
        SANE_Int count = 0;
        if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return 0;
        return count;
    }

    QVariant value(int index, const SANE_Option_Descriptor* d) const
    {
        // At least one word long, because the copy below reads a whole word for every type; the
        // extra zero byte ends a string that fills its full size.
        std::vector<char> buffer(size_t(std::max<SANE_Int>(d->size, SANE_Int(sizeof(SANE_Word)))) + 1, '\0');
        // An option whose value cannot be read is still listed, with an invalid QVariant as its
        // value.
        if (sane_control_option(m_handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
            return {};
        SANE_Word w;
        std::memcpy(&w, buffer.data(), sizeof w);
        switch (d->type) {
        case SANE_TYPE_BOOL: return bool(w);
        case SANE_TYPE_INT: return int(w);
        case SANE_TYPE_FIXED: return SANE_UNFIX(w);
        default: return QString::fromUtf8(buffer.data());
        }
    }

    // Judges by the current value of the source option, looking for the usual words in any case:
    // "ADF Duplex" counts, "Flatbed" does not. A device that lists no source option is treated as
    // a flatbed.
    bool usesFeeder()
    {
        for (const ScanOption& o : options())
            if (o.name == QLatin1String(SANE_NAME_SCAN_SOURCE)) {
                const QString s = o.value.toString();
                return s.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
                       || s.contains(QLatin1String("Feeder"), Qt::CaseInsensitive)
                       || s.contains(QLatin1String("Duplex"), Qt::CaseInsensitive);
            }
        return false;
    }

    // Reads the frames of one page until SANE marks one as the last. A result other than GOOD
    // means that the page is incomplete, even if frames already holds some passes. The caller is
    // the one to call sane_cancel, on every path.
    SANE_Status readPage(int page, const ScanProgress& progress, QList<Frame>& frames, bool& cancelled)
    {
        for (;;) {
            // Each frame needs its own start, so a three-pass page comes here three times.
            SANE_Status status = sane_start(m_handle);
            if (status != SANE_STATUS_GOOD)
                return status;
            Frame f;
            status = sane_get_parameters(m_handle, &f.params);
            if (status != SANE_STATUS_GOOD)
                return status;
            // The line count further down divides by this value.
            if (f.params.bytes_per_line <= 0)
                return SANE_STATUS_INVAL;
            // SANE reports a negative line count when the height is not known beforehand; expected
            // is then 0, and progress stays at 0 percent. The product is 64-bit because large
            // scans can exceed an int.
            const qint64 expected = f.params.lines > 0 ? qint64(f.params.lines) * f.params.bytes_per_line : 0;
            if (expected > 0)
                f.data.reserve(expected);
            std::vector<SANE_Byte> buffer(64 * 1024);
            for (;;) {
                SANE_Int length = 0;
                status = sane_read(m_handle, buffer.data(), SANE_Int(buffer.size()), &length);
                // Bytes are kept before the status is looked at, so whatever came with the final
                // status is not lost.
                if (length > 0)
                    f.data.append(reinterpret_cast<const char*>(buffer.data()), length);
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD)
                    return status;
                if (progress) {
                    // With 30000 bytes expected, 15000 read give 50. The limit of 100 covers
                    // devices that send more than they announced.
                    const int percent = expected > 0 ? int(std::min<qint64>(100, f.data.size() * 100 / expected)) : 0;
                    if (!progress(page, percent)) {
                        cancelled = true;
                        return SANE_STATUS_CANCELLED;
                    }
                }
            }
            // Only whole lines count: 1000 bytes at 300 per line make 3 lines, and the last 100
            // bytes are ignored. Lines beyond the announced height are dropped too.
            f.lines = int(f.data.size() / f.params.bytes_per_line);
            if (f.params.lines > 0)
                f.lines = std::min(f.lines, int(f.params.lines));
            frames << f;
            if (f.params.last_frame)
                return SANE_STATUS_GOOD;
        }
    }

    SANE_Handle m_handle;
    QString m_name;
};

// Gives a reference to the stored pointer, so the same function serves to read and to set it. Null
// means that no replacement is in force.
ScanBackend*& overridden()
{
    static ScanBackend* backend = nullptr;
    return backend;
}

} // namespace

SaneBackend::~SaneBackend()
{
    // sane_exit may only follow a successful sane_init.
    if (m_started)
        sane_exit();
}

SaneBackend& SaneBackend::instance()
{
    static SaneBackend backend;
    return backend;
}

// May be called any number of times. The flag is set only on success, so a failed start is tried
// again at the next call.
bool SaneBackend::start(QString* error)
{
    if (m_started)
        return true;
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(status);
        return false;
    }
    m_started = true;
    return true;
}

QList<ScanDeviceInfo> SaneBackend::devices(QString* error)
{
    QList<ScanDeviceInfo> out;
    if (!start(error))
        return out;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = statusText(status);
        return out;
    }
    // SANE owns this null-terminated list and may reuse it at the next query, so the texts are
    // copied out. An empty result with error untouched means that no scanner was found.
    for (int i = 0; list && list[i]; ++i)
        out << ScanDeviceInfo{QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                              QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)};
    return out;
}

std::unique_ptr<ScanDevice> SaneBackend::open(const QString& deviceName, QString* error)
{
    if (!start(error))
        return {};
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(deviceName.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle) {
        if (error)
            *error = statusText(status);
        return {};
    }
    // From here on the device object owns the handle and closes it.
    return std::make_unique<SaneDevice>(handle, deviceName);
}

ScanBackend& scanBackend()
{
    return overridden() ? *overridden() : SaneBackend::instance();
}

// Does not take ownership: the backend must outlive its use here, and passing null brings the SANE
// backend back.
void setScanBackend(ScanBackend* backend)
{
    overridden() = backend;
}
