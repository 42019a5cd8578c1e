// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sheets/sheet_guard.h"

#include "cli/collection/text_util.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace talumo::batch {

namespace {

// A part's name as readers match it: Excel (and the rules of its container) ignores case, tools
// on Windows write '\\' for '/', and some start names with "/" or "./".
std::string partKey(std::string_view name)
{
    std::string key;
    for (const char c : name)
        key += c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (key.starts_with('/') || key.starts_with("./"))
        key.erase(0, key.starts_with('/') ? 1 : 2);
    return key;
}

// What expat found wrong, in the user's language (its own texts are English); a rare one as
// expat says it.
std::string xmlError(XML_Error code)
{
    switch (code) {
    case XML_ERROR_NO_ELEMENTS:
        return "Fim prematuro do documento.";
    case XML_ERROR_TAG_MISMATCH:
        return "Incompatibilidade de etiqueta de início e fim.";
    case XML_ERROR_INVALID_TOKEN:
        return "Foi encontrado um conteúdo mal formado ou codificado incorretamente.";
    case XML_ERROR_UNCLOSED_TOKEN:
        return "Uma marca não foi fechada.";
    case XML_ERROR_PARTIAL_CHAR:
        return "Foi encontrado um caractere incompleto.";
    case XML_ERROR_SYNTAX:
        return "Erro de sintaxe.";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return "Um atributo aparece duas vezes no mesmo elemento.";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return "Há conteúdo depois do fim do documento.";
    case XML_ERROR_UNDEFINED_ENTITY:
        return "Uma entidade não está declarada.";
    case XML_ERROR_BAD_CHAR_REF:
        return "Uma referência a caractere é inválida.";
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return "Uma seção CDATA não foi fechada.";
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return "A codificação declarada não é suportada ou não é a do conteúdo.";
    case XML_ERROR_MISPLACED_XML_PI:
    case XML_ERROR_XML_DECL:
        return "A declaração XML está mal formada ou fora do lugar.";
    case XML_ERROR_UNBOUND_PREFIX:
        return "O prefixo de um espaço de nomes não está declarado.";
    default:
        return XML_ErrorString(code);
    }
}

} // namespace

// Every entry of the container by its key; two entries that readers take for one part make the
// file ambiguous (LibreOffice and openpyxl read the last, libzip the first): refused.
bool SheetGuard::indexParts()
{
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            return fail("a planilha está danificada (uma entrada do arquivo zip não tem nome)");
        const auto [at, added] = parts.try_emplace(partKey(name), static_cast<zip_uint64_t>(i));
        if (added)
            continue;
        const char* first = zip_get_name(zip, at->second, 0);
        return fail("a planilha está danificada: o arquivo zip tem duas vezes a parte " +
                    quotedForMessage(first, 200) +
                    (std::strcmp(first, name) == 0
                         ? std::string()
                         : " (também como " + quotedForMessage(name, 200) + ")") +
                    ", e cada programa lê uma delas; recusada");
    }
    return true;
}

zip_int64_t SheetGuard::locate(const std::string& name) const
{
    const auto it = parts.find(partKey(name));
    return it == parts.end() ? -1 : static_cast<zip_int64_t>(it->second);
}

std::uint64_t SheetGuard::inflatedSize(const std::string& name) const
{
    const zip_int64_t index = locate(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        (st.valid & ZIP_STAT_SIZE) == 0)
        return 0;
    return st.size;
}

// expat's handlers: each token queued, with its names, attributes and text copied, or given to
// the listener as it is.
struct XmlPart::Queued {
    // Where a name's ':' is, or null: names are short, a call to strchr costs more.
    static const char* colonOf(const char* name)
    {
        for (; *name; ++name) {
            if (*name == ':')
                return name;
        }
        return nullptr;
    }

    static bool declaration(const char* name)
    {
        return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 &&
               (name[5] == '\0' || name[5] == ':');
    }

    static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        guarded(data, [&](XmlPart& x) {
            if (++x.depth_ > x.maxDepth_) {
                x.end(TooDeep);
                return;
            }
            bool prefixed = false;                              // an attribute with a prefix
            for (const XML_Char** a = attributes; *a; a += 2) { // declarations first
                if (declaration(a[0]))
                    x.declare(a[0][5] == '\0' ? std::string_view() : a[0] + 6, a[1]);
                else
                    prefixed = prefixed || colonOf(a[0]);
            }
            if (x.listener_) {
                std::uint32_t ns = 0;
                std::string_view proper = x.resolved(name, true, ns);
                for (const XML_Char** a = attributes; prefixed && *a && proper.data(); a += 2) {
                    std::uint32_t unused = 0;
                    if (!declaration(a[0]) && !x.resolved(a[0], false, unused).data())
                        proper = {};
                }
                if (!proper.data()) {
                    x.unbound();
                    return;
                }
                x.token_.type = StartElement;
                x.liveName_ = proper;
                x.liveNs_ = ns;
                x.liveAttributes_ = attributes;
                x.live_ = true;
                x.listener_->startElement(x);
                x.live_ = false;
                return;
            }
            Event& e = x.events_.emplace_back();
            static_cast<Name&>(e) = x.named(name, true);
            e.type = StartElement;
            e.attributes = x.attributes_.size();
            for (const XML_Char** a = attributes; *a; a += 2) {
                if (declaration(a[0]))
                    continue;
                Attribute& added = x.attributes_.emplace_back();
                added.name = x.named(a[0], false);
                added.value.at = x.bytes_.size();
                x.bytes_.append(a[1]);
                added.value.size = x.bytes_.size() - added.value.at;
            }
            e.attributeCount = x.attributes_.size() - e.attributes;
            if (x.unbound_) {
                x.events_.pop_back();
                x.unbound();
            }
        });
    }

    static void XMLCALL end(void* data, const XML_Char* name)
    {
        guarded(data, [&](XmlPart& x) {
            if (x.listener_) {
                x.token_.type = EndElement;
                x.liveName_ = x.resolved(name, true, x.liveNs_);
                x.live_ = true;
                x.listener_->endElement(x);
                x.live_ = false;
            } else {
                Event& e = x.events_.emplace_back();
                static_cast<Name&>(e) = x.named(name, true);
                e.type = EndElement;
            }
            while (!x.declared_.empty() && x.declared_.back().depth == x.depth_) {
                Declared& d = x.declared_.back();
                if (d.before == kUnbound)
                    x.prefixes_.erase(d.prefix);
                else
                    x.prefixes_[d.prefix] = d.before;
                if (d.prefix.empty())
                    x.defaultNs_ = d.before == kUnbound ? 0 : d.before;
                x.declared_.pop_back();
                x.recentCount_ = x.recentNext_ = 0;
            }
            --x.depth_;
        });
    }

    static void XMLCALL text(void* data, const XML_Char* text, int size)
    {
        guarded(data, [&](XmlPart& x) {
            if (x.listener_) {
                x.token_.type = Characters;
                x.liveName_ = std::string_view(text, static_cast<std::size_t>(size));
                x.live_ = true;
                x.listener_->characters(x);
                x.live_ = false;
                return;
            }
            // Text comes in pieces (at an entity, a piece's end): one token for them all.
            if (x.events_.empty() || x.events_.back().type != Characters ||
                x.events_.back().at + x.events_.back().size != x.bytes_.size()) {
                Event& e = x.events_.emplace_back();
                e.type = Characters;
                e.at = x.bytes_.size();
            }
            x.bytes_.append(text, static_cast<std::size_t>(size));
            x.events_.back().size += static_cast<std::size_t>(size);
        });
    }

    static void XMLCALL doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        guarded(data, [&](XmlPart& x) { x.end(Dtd); });
    }

    // Nothing after the part's end is queued (expat may still call back once stopped), and no
    // exception passes through expat: memory running out stops it, and feed() says so.
    template <typename F> static void guarded(void* data, F&& handle)
    {
        XmlPart& x = *static_cast<XmlPart*>(data);
        if (x.ended_)
            return;
        try {
            handle(x);
        } catch (const std::bad_alloc&) {
            x.live_ = false;
            x.outOfMemory_ = true;
            x.end(Invalid);
        }
    }
};

// A name from expat, "prefix:name" or "name": its namespace (an element without a prefix is in
// the default namespace, an attribute in none) and the name proper; null for a prefix not
// declared.
std::string_view XmlPart::resolved(const char* name, bool element, std::uint32_t& ns) const
{
    // One pass for the first ':' and the end: names are short, strlen() costs more.
    const char* colon = nullptr;
    const char* end = name;
    for (; *end; ++end) {
        if (*end == ':' && !colon)
            colon = end;
    }
    if (!colon) {
        ns = element ? defaultNs_ : 0;
        return {name, static_cast<std::size_t>(end - name)};
    }
    const std::string_view prefix(name, static_cast<std::size_t>(colon - name));
    const std::string_view proper(colon + 1, static_cast<std::size_t>(end - colon - 1));
    for (std::size_t i = 0; i < recentCount_; ++i) {
        const Recent& r = recent_[i];
        if (r.size == prefix.size() && std::memcmp(r.text.data(), prefix.data(), r.size) == 0) {
            ns = r.ns;
            return proper;
        }
    }
    const auto it = prefixes_.find(std::string(prefix));
    if (it == prefixes_.end())
        return {};
    ns = it->second;
    if (prefix.size() <= std::tuple_size_v<decltype(Recent::text)>) {
        Recent& r = recent_[recentNext_];
        recentNext_ = (recentNext_ + 1) % recent_.size();
        recentCount_ = std::max(recentCount_, recentNext_ == 0 ? recent_.size() : recentNext_);
        std::memcpy(r.text.data(), prefix.data(), prefix.size());
        r.size = static_cast<std::uint8_t>(prefix.size());
        r.ns = ns;
    }
    return proper;
}

XmlPart::Name XmlPart::named(const char* name, bool element)
{
    Name n;
    const std::string_view proper = resolved(name, element, n.ns);
    if (!proper.data()) {
        unbound_ = true;
        return n;
    }
    n.at = bytes_.size();
    bytes_.append(proper);
    n.size = bytes_.size() - n.at;
    return n;
}

std::uint32_t XmlPart::internUri(std::string_view uri)
{
    if (uri.empty())
        return 0;
    const auto [at, added] =
        uriIndex_.try_emplace(std::string(uri), static_cast<std::uint32_t>(uris_.size()));
    if (added)
        uris_.emplace_back(uri);
    return at->second;
}

// xmlns="uri" or xmlns:prefix="uri" on the element just started.
void XmlPart::declare(std::string_view prefix, const char* uri)
{
    const std::string key(prefix);
    const auto it = prefixes_.find(key);
    declared_.push_back({key, it == prefixes_.end() ? kUnbound : it->second, depth_});
    const std::uint32_t ns = internUri(uri);
    prefixes_[key] = ns;
    if (prefix.empty())
        defaultNs_ = ns;
    recentCount_ = recentNext_ = 0;
}

// A prefix not declared ends the part, at the element that has it, as XML that is not valid.
void XmlPart::unbound()
{
    error = xmlError(XML_ERROR_UNBOUND_PREFIX);
    errorLine = XML_GetCurrentLineNumber(parser_);
    end(Invalid);
}

// The part inflated on a thread of its own, a few pieces ahead of the parsing: the pieces are
// accounted (the limits, the gaps) only as the parsing takes them, so that what is refused, and
// where, is as without it. The zip archive is used by this thread alone while it runs.
class XmlPart::Ahead {
public:
    Ahead(zip_file_t* file, std::size_t chunk) : file_(file), chunk_(chunk)
    {
        // Left as they are until inflated into: a small part fills only the start of one, and
        // zeroing them all cost more than inflating it.
        for (Piece& p : pieces_)
            p.bytes = std::make_unique_for_overwrite<char[]>(chunk);
        thread_ = std::thread([this] { inflate(); });
    }
    ~Ahead()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The next piece into `data` (up to the chunk's size): as zip_fread.
    zip_int64_t read(char* data)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ > 0; });
        Piece& p = pieces_[taken_ % kPieces];
        const zip_int64_t n = p.size;
        if (n > 0)
            std::memcpy(data, p.bytes.get(), static_cast<std::size_t>(n));
        if (n > 0) { // the last piece (the end, or damage) stays, for every read after it
            ++taken_;
            --filled_;
        }
        lock.unlock();
        changed_.notify_all();
        return n;
    }

private:
    static constexpr std::size_t kPieces = 4;
    struct Piece {
        std::unique_ptr<char[]> bytes;
        zip_int64_t size = 0;
    };
    void inflate()
    {
        for (std::size_t made = 0;; ++made) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || filled_ < kPieces; });
                if (stopping_)
                    return;
            }
            Piece& p = pieces_[made % kPieces]; // not among those filled: this thread's alone
            p.size = zip_fread(file_, p.bytes.get(), chunk_);
            {
                const std::lock_guard lock(mutex_);
                ++filled_;
            }
            changed_.notify_all();
            if (p.size <= 0)
                return;
        }
    }

    zip_file_t* file_;
    std::size_t chunk_;
    std::array<Piece, kPieces> pieces_;
    std::size_t taken_ = 0, filled_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

void XmlPart::readAhead()
{
    try {
        ahead_ = std::make_unique<Ahead>(file_, chunk_);
    } catch (const std::system_error&) {
        // No thread to be had: the part is inflated as it is parsed, as the others are.
    }
}

XmlPart::XmlPart(zip_file_t* file, Inflation& inflation, std::size_t maxGap, int maxDepth)
    : file_(file), inflation_(inflation), maxGap_(maxGap),
      chunk_(std::clamp<std::size_t>(maxGap, 1, std::size_t{1} << 16)), maxDepth_(maxDepth),
      parser_(XML_ParserCreate(nullptr))
{
    if (!parser_)
        throw std::bad_alloc();
    events_.reserve(256); // grows with a piece that holds more; a block of a few kilobytes
    prefixes_.emplace("xml", internUri("http://www.w3.org/XML/1998/namespace"));
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, Queued::start, Queued::end);
    XML_SetCharacterDataHandler(parser_, Queued::text);
    XML_SetStartDoctypeDeclHandler(parser_, Queued::doctype);
    // No entity but XML's own five is ever expanded: a declaration is refused as it starts, and
    // none outside one is read (no external entity handler: nothing is fetched).
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlPart::~XmlPart()
{
    ahead_.reset(); // its thread ended before the file is closed
    XML_ParserFree(parser_);
    zip_fclose(file_);
}

// The part's end, or what stopped it, as the last token; expat is stopped.
void XmlPart::end(Token type)
{
    if (ended_)
        return;
    ended_ = true;
    events_.emplace_back().type = type;
    XML_StopParser(parser_, XML_FALSE);
}

std::int64_t XmlPart::readRaw(char* data, std::size_t size)
{
    if (overBudget || unearned || damaged || overlong)
        return -1;
    const zip_int64_t n =
        ahead_ && size >= chunk_ ? ahead_->read(data) : zip_fread(file_, data, size);
    if (n < 0) {
        damaged = true;
        return -1;
    }
    const std::uint64_t done = inflation_.done + static_cast<std::uint64_t>(n);
    overBudget = done > inflation_.byRatio;
    unearned = done > inflation_.earned;
    if (overBudget || unearned)
        return -1;
    inflation_.done = done;
    const std::string_view piece(data, static_cast<std::size_t>(n));
    const std::size_t first = piece.find('<');
    if (first == std::string_view::npos) {
        gap_ += piece.size();
    } else {
        // Within one piece the gaps are shorter than the piece, which is at most maxGap.
        if (gap_ + first > maxGap_) {
            overlong = true;
            return -1;
        }
        gap_ = piece.size() - piece.rfind('<') - 1;
    }
    if (gap_ > maxGap_) {
        overlong = true;
        return -1;
    }
    return n;
}

// One more piece inflated and parsed (or the piece paused, parsed on); false once the last token
// is queued.
bool XmlPart::feed()
{
    if (ended_)
        return false;
    XML_Status status = XML_STATUS_OK;
    if (suspended_) {
        suspended_ = false;
        status = XML_ResumeParser(parser_);
    } else {
        void* buffer = XML_GetBuffer(parser_, static_cast<int>(chunk_));
        if (!buffer)
            throw std::bad_alloc();
        const std::int64_t n = readRaw(static_cast<char*>(buffer), chunk_);
        if (n < 0) {
            end(Invalid); // the flags say why
            return false;
        }
        final_ = n == 0;
        status = XML_ParseBuffer(parser_, static_cast<int>(n), final_);
    }
    if (outOfMemory_)
        throw std::bad_alloc();
    if (status == XML_STATUS_SUSPENDED) {
        suspended_ = true;
    } else if (status != XML_STATUS_OK) {
        if (XML_GetErrorCode(parser_) == XML_ERROR_NO_MEMORY)
            throw std::bad_alloc();
        if (!ended_) { // not stopped by a handler
            error = xmlError(XML_GetErrorCode(parser_));
            errorLine = XML_GetCurrentLineNumber(parser_);
            end(Invalid);
        }
    } else if (final_) {
        end(EndDocument);
    }
    return true;
}

// The next piece's tokens, when those before are given; after the last token, the last again.
XmlPart::Token XmlPart::refill()
{
    if (ended_)
        return token_.type;
    events_.clear();
    attributes_.clear();
    bytes_.clear();
    next_ = 0;
    while (events_.empty() && feed()) {
    }
    token_ = events_[next_++];
    return token_.type;
}

bool XmlPart::pump(Listener& listener)
{
    if (next_ < events_.size()) {
        token_ = events_[next_++];
        switch (token_.type) {
        case StartElement:
            listener.startElement(*this);
            return true;
        case EndElement:
            listener.endElement(*this);
            return true;
        case Characters:
            listener.characters(*this);
            return true;
        default:
            return false; // the last token
        }
    }
    if (ended_)
        return false;
    events_.clear();
    attributes_.clear();
    bytes_.clear();
    next_ = 0;
    listener_ = &listener;
    try {
        feed();
    } catch (...) {
        listener_ = nullptr;
        throw;
    }
    listener_ = nullptr;
    return true; // the last token, if it came, is queued
}

void XmlPart::pause()
{
    if (live_)
        XML_StopParser(parser_, XML_TRUE);
}

void XmlPart::stop()
{
    end(Stopped);
}

std::string_view XmlPart::attribute(std::string_view ns, std::string_view name) const
{
    if (live_)
        return liveAttribute(ns, name);
    if (token_.type != StartElement)
        return {};
    for (std::size_t i = token_.attributes; i < token_.attributes + token_.attributeCount; ++i) {
        const Attribute& a = attributes_[i];
        if (bytes(a.name) == name && uri(a.name.ns) == ns)
            return bytes(a.value);
    }
    return {};
}

// An attribute of the element the listener is given, from expat's list.
std::string_view XmlPart::liveAttribute(std::string_view ns, std::string_view name) const
{
    if (token_.type != StartElement)
        return {};
    for (const char** a = liveAttributes_; *a; a += 2) {
        if (ns.empty()) { // the name as it is, which has no ':'
            if (std::strncmp(a[0], name.data(), name.size()) == 0 && a[0][name.size()] == '\0')
                return a[1];
            continue;
        }
        const char* colon = Queued::colonOf(a[0]);
        if (colon && name == colon + 1 && !Queued::declaration(a[0])) {
            std::uint32_t in = 0;
            if (resolved(a[0], false, in).data() && uri(in) == ns)
                return a[1];
        }
    }
    return {};
}

std::string_view XmlPart::attributeInSomeNamespace(std::string_view name) const
{
    std::string_view found;
    if (token_.type != StartElement)
        return found;
    for (std::size_t i = token_.attributes; i < token_.attributes + token_.attributeCount; ++i) {
        const Attribute& a = attributes_[i];
        if (a.name.ns != 0 && bytes(a.name) == name)
            found = bytes(a.value);
    }
    return found;
}

std::unique_ptr<XmlPart> SheetGuard::openPart(const std::string& name, bool required,
                                              Inflation* within)
{
    const zip_int64_t index = locate(name);
    if (index < 0) {
        if (required)
            fail("a planilha está incompleta: falta a parte " + name);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            fail("a planilha está protegida por senha; salve uma cópia sem senha");
        else
            fail("não foi possível ler a parte " + name +
                 " da planilha: " + zip_error_strerror(zip_get_error(zip)));
        return nullptr;
    }
    return std::make_unique<XmlPart>(file, within ? *within : inflation, limits.maxMarkupGap,
                                     limits.maxDepth);
}

// The part's last token (its end, or what stopped it): false, with the reason of a failure.
bool SheetGuard::stepEnded(const XmlPart& xml, const std::string& name)
{
    const XmlPart::Token token = xml.token();
    if (stepFailed(xml, name))
        return false;
    if (token == XmlPart::Dtd)
        return fail(
            "a parte " + name +
            " da planilha declara entidades XML (DTD), o que uma planilha não faz; recusada");
    if (token == XmlPart::Invalid) {
        return fail("a parte " + name + " da planilha não é XML válido (linha " +
                    std::to_string(xml.errorLine) + ": " + xml.error + ")");
    }
    if (token == XmlPart::TooDeep) {
        return fail("a parte " + name + " da planilha tem elementos XML uns dentro dos outros a " +
                    "mais de " + std::to_string(limits.maxDepth) +
                    " níveis, o que uma planilha não tem; recusada");
    }
    return false; // the end, or stopped by the reader on its own failure
}

// Whether the part's reading stopped at a limit or on damage (then with the reason).
bool SheetGuard::stepFailed(const XmlPart& from, const std::string& name)
{
    if (from.overBudget) {
        fail("a planilha se expande a mais de " + std::to_string(inflation.byRatio >> 20) +
             " MiB ao ser descomprimida (uma bomba de zip?); recusada");
    } else if (from.unearned) {
        fail("a parte " + name + " da planilha tem mais de " +
             std::to_string(inflation.earned >> 20) +
             " MiB de XML para as linhas e células lidas até ali, o que uma planilha não tem "
             "(uma bomba de zip?); recusada");
    } else if (from.damaged) {
        fail("a planilha está danificada (a parte " + name + " não se descomprime)");
    } else if (from.overlong) {
        fail("a parte " + name + " da planilha tem um texto ou uma marca de mais de " +
             std::to_string(limits.maxMarkupGap >> 20) +
             " MiB, o que uma planilha não tem; recusada");
    } else {
        return false;
    }
    return true;
}

// Passes over the element just started, to its end.
void SheetGuard::skip(XmlPart& xml, const std::string& name)
{
    for (int depth = 1; depth > 0 && step(xml, name);) {
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
}

// Reads a whole (small) part, handing every start element to `onStart`.
bool SheetGuard::readPart(const std::string& name, bool required,
                          const std::function<void(XmlPart&)>& onStart)
{
    const std::unique_ptr<XmlPart> xml = openPart(name, required);
    if (!xml)
        return failure.empty();
    while (failure.empty() && step(*xml, name)) { // `onStart` may fail too
        if (xml->isStartElement())
            onStart(*xml);
    }
    return failure.empty();
}

// The text of the element just started, to its end; what passes a row's limit is left out (one
// byte past it kept, to say the row was cut), so that one huge element costs no memory.
std::string SheetGuard::elementText(XmlPart& xml, const std::string& name)
{
    std::string text;
    const std::size_t limit = limits.maxRowBytes + 1;
    int depth = 1;
    while (depth > 0 && step(xml, name)) {
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
        else if (xml.isCharacters() && text.size() < limit)
            text += xml.text().substr(0, limit - text.size());
    }
    return text;
}

// What a row or a filled cell read allows to be inflated (see SheetLimits).
void SheetGuard::earn(std::uint64_t cells, std::uint64_t bytes)
{
    inflation.earned += cells * limits.markupPerCell + bytes;
}

// Cells given another cell's value (a merged area, an ODS repeat), and their text; false past
// the limits, which a collection never needs.
bool SheetGuard::copied(std::uint64_t cells, std::uint64_t bytes)
{
    copiedCells += cells;
    copiedBytes += bytes;
    if (copiedCells <= limits.maxCopiedCells && copiedBytes <= limits.maxCopiedBytes)
        return true;
    return fail("as células que a planilha repete ou mescla passam de " +
                std::to_string(limits.maxCopiedCells) + " células ou " +
                std::to_string(limits.maxCopiedBytes >> 20) +
                " MiB de texto, o que uma coleção não tem; recusada");
}

} // namespace talumo::batch
