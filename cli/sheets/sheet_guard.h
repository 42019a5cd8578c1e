// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The guard every part of a spreadsheet is read through, whatever the format: the zip container
// indexed once (a part twice is refused), each part inflated within SheetLimits as it is read,
// and its XML stepped with the document type declarations, the nesting and the failures
// refused; the cells that copy another's value counted against their limits.

#include "cli/sheets/sheet_reader.h"

#include <expat.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace talumo::batch {

// What may be inflated from all parts: the bound of the ratio, and what the rows and cells read
// so far have earned (see SheetLimits).
struct Inflation {
    std::uint64_t done = 0;    // bytes inflated
    std::uint64_t byRatio = 0; // the file's size times the ratio, at least the floor
    std::uint64_t earned = 0;  // the floor and the rows' and cells' due
};

// One part of the container, inflated as it is read (within what the inflation allows, with no
// text or tag longer than `maxGap` bytes) and parsed by expat as it inflates, given a token at a
// time. Each token's names and texts are bytes (UTF-8), valid until the next token. A document
// type declaration, elements nested past `maxDepth` (counted as expat parses, so that its own
// stack stays bounded) and XML errors end the part as a token of their own, in their place.
// Namespaces are resolved here rather than by expat, whose namespaced names ("the namespace's
// 60 bytes, then the name" for every tag) cost a third of the reading: a name's prefix is looked
// up among the declarations in scope, the one before it remembered.
class XmlPart final {
public:
    enum Token : std::uint8_t {
        StartElement,
        EndElement,
        Characters,
        EndDocument,
        Dtd,     // a document type declaration: refused
        TooDeep, // an element past maxDepth
        Invalid, // XML errors, and a limit passed (see the flags)
        Stopped, // by the listener, on a failure of its own
    };
    XmlPart(zip_file_t* file, Inflation& inflation, std::size_t maxGap, int maxDepth);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    Token readNext()
    {
        if (next_ == events_.size())
            return refill();
        token_ = events_[next_++];
        return token_.type;
    }
    Token token() const { return token_.type; }
    bool isStartElement() const { return token_.type == StartElement; }
    bool isEndElement() const { return token_.type == EndElement; }
    bool isCharacters() const { return token_.type == Characters; }
    // The element's name without its namespace, and its namespace ("" for none).
    std::string_view name() const
    {
        return live_ ? liveName_ : std::string_view(bytes_.data() + token_.at, token_.size);
    }
    std::string_view namespaceUri() const { return uri(live_ ? liveNs_ : token_.ns); }
    std::string_view text() const
    {
        return token_.type == Characters ? name() : std::string_view();
    }
    // An attribute of the element just started, "" when absent: by its name in no namespace,
    // or in the namespace `ns`.
    std::string_view attribute(std::string_view name) const { return attribute({}, name); }
    std::string_view attribute(std::string_view ns, std::string_view name) const;
    // The last attribute of that name in any namespace (the prefixed "r:id").
    std::string_view attributeInSomeNamespace(std::string_view name) const;

    // What takes the tokens as expat parses them, rather than from the queue: the way of a
    // sheet's rows, where copying every name and text would cost as much as the parsing. Each
    // reads the token as after readNext() (name(), attribute(), text()).
    class Listener {
    public:
        virtual void startElement(XmlPart& part) = 0;
        virtual void endElement(XmlPart& part) = 0;
        virtual void characters(XmlPart& part) = 0;

    protected:
        ~Listener() = default;
    };
    // Gives `listener` the next token queued, or else parses on, giving it each token, until it
    // calls pause() or the piece is parsed; false at the part's last token (see token()).
    bool pump(Listener& listener);
    void pause(); // from the listener: the parsing waits after this token
    void stop();  // from the listener, on a failure: the part ends (Stopped)

    // The raw bytes of the part, within the limits, for a part that is no XML (ODS's mimetype);
    // -1 when a limit or damage stops it.
    std::int64_t readRaw(char* data, std::size_t size);
    // The rest inflated on a thread of its own, ahead of the parsing (the sheet's rows): until the
    // part is closed, nothing else may use the zip archive.
    void readAhead();

    bool overBudget = false; // past the ratio
    bool unearned = false;   // past what the rows and cells read have earned
    bool damaged = false;
    bool overlong = false;
    std::string error; // expat's, for Invalid
    std::uint64_t errorLine = 0;

    struct Queued; // expat's callbacks

private:
    // A name as its namespace (an index in uris_, 0 for none) and where its bytes are in bytes_;
    // a token's text the same way.
    struct Name {
        std::uint32_t ns = 0;
        std::size_t at = 0, size = 0;
    };
    struct Event : Name {
        Token type = EndDocument;
        std::size_t attributes = 0, attributeCount = 0; // in attributes_
    };
    struct Attribute {
        Name name, value;
    };
    std::string_view uri(std::uint32_t ns) const
    {
        return ns == 0 ? std::string_view() : uris_[ns];
    }
    std::string_view bytes(const Name& n) const { return {bytes_.data() + n.at, n.size}; }
    Name named(const char* name, bool element);
    // The name without its prefix (null where the prefix is not declared), its namespace in `ns`.
    std::string_view resolved(const char* name, bool element, std::uint32_t& ns) const;
    std::string_view liveAttribute(std::string_view ns, std::string_view name) const;
    std::uint32_t internUri(std::string_view uri);
    void declare(std::string_view prefix, const char* uri);
    void unbound();
    Token refill();
    bool feed();
    void end(Token type);

    class Ahead;
    zip_file_t* file_;
    std::unique_ptr<Ahead> ahead_;
    Inflation& inflation_;
    std::size_t maxGap_;
    std::size_t chunk_;
    std::size_t gap_ = 0; // bytes since the last '<'
    int maxDepth_;
    int depth_ = 0;
    XML_Parser parser_;
    std::vector<Event> events_; // parsed from the last piece, not yet given
    std::size_t next_ = 0;
    std::string bytes_; // their names and texts
    std::vector<Attribute> attributes_;
    Event token_;
    // The namespaces met, each once, and the prefixes in scope: a declaration replaced is put
    // back at the end of the element that made it.
    std::vector<std::string> uris_{std::string()};
    std::unordered_map<std::string, std::uint32_t> uriIndex_;
    std::unordered_map<std::string, std::uint32_t> prefixes_; // "" the default namespace
    struct Declared {
        std::string prefix;
        std::uint32_t before; // kUnbound if none
        int depth;
    };
    std::vector<Declared> declared_;
    static constexpr std::uint32_t kUnbound = ~std::uint32_t{0};
    std::uint32_t defaultNs_ = 0;
    // The prefixes last looked up, short ones, with their namespaces: an ODS content's names take
    // turns among a few prefixes (table:, office:, text:), each looked up in prefixes_ once until
    // a declaration comes or goes.
    struct Recent {
        std::array<char, 15> text;
        std::uint8_t size;
        std::uint32_t ns;
    };
    mutable std::array<Recent, 8> recent_{};
    mutable std::size_t recentCount_ = 0, recentNext_ = 0;
    bool unbound_ = false;         // a prefix not declared, which XML's namespaces refuse
    Listener* listener_ = nullptr; // while pump() parses
    bool live_ = false;            // a token is being given to the listener as expat parses
    std::string_view liveName_;
    std::uint32_t liveNs_ = 0;
    const char** liveAttributes_ = nullptr;
    bool suspended_ = false; // by pause(): expat resumes where it was
    bool final_ = false;     // the part's last piece given to expat
    bool ended_ = false;     // the last token is queued: EndDocument, or what stopped the part
    bool outOfMemory_ = false;
};

struct SheetGuard {
    SheetLimits limits;
    zip_t* zip = nullptr;
    std::map<std::string, zip_uint64_t> parts; // the container's entries, by partKey()
    Inflation inflation;
    std::string failure;
    std::uint64_t copiedCells = 0; // cells given another cell's value, and their text
    std::uint64_t copiedBytes = 0;

    SheetGuard() = default;
    SheetGuard(const SheetGuard&) = delete;
    SheetGuard& operator=(const SheetGuard&) = delete;
    ~SheetGuard()
    {
        if (zip)
            zip_discard(zip);
    }

    bool fail(std::string reason)
    {
        if (failure.empty())
            failure = std::move(reason);
        return false;
    }

    bool indexParts();
    zip_int64_t locate(const std::string& name) const;
    std::uint64_t inflatedSize(const std::string& name) const; // as the container says; 0 unknown
    std::unique_ptr<XmlPart> openPart(const std::string& name, bool required,
                                      Inflation* within = nullptr);
    // The next token; false at the end of the part or on a failure (then with the reason).
    bool step(XmlPart& xml, const std::string& name)
    {
        // An element or a text: what stops a part comes as a token of its own.
        return xml.readNext() < XmlPart::EndDocument || stepEnded(xml, name);
    }
    bool stepEnded(const XmlPart& xml, const std::string& name);
    bool stepFailed(const XmlPart& from, const std::string& name);
    void skip(XmlPart& xml, const std::string& name);
    bool readPart(const std::string& name, bool required,
                  const std::function<void(XmlPart&)>& onStart);
    std::string elementText(XmlPart& xml, const std::string& name);
    void earn(std::uint64_t cells, std::uint64_t bytes);
    bool copied(std::uint64_t cells, std::uint64_t bytes);
};

} // namespace talumo::batch
