// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The floors of reading a spreadsheet: one part of a zip container inflated by libzip and thrown
// away, or inflated and parsed by expat with empty handlers (without its namespace processing, as
// the reader parses it), or by QXmlStreamReader token by token. The same 64 KiB pieces the reader
// takes.
//
//   talumo-bench-xml-floor inflate|expat|qxml FILE PART
#include <QIODevice>
#include <QXmlStreamReader>

#include <expat.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

class Part final : public QIODevice {
public:
    explicit Part(zip_file_t* file) : file_(file)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        return zip_fread(file_, data, static_cast<zip_uint64_t>(size));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
};

void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void*, const XML_Char*, int) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: talumo-bench-xml-floor inflate|expat|qxml FILE PART\n");
        return 2;
    }
    int error = 0;
    zip_t* zip = zip_open(argv[2], ZIP_RDONLY, &error);
    zip_file_t* file = zip ? zip_fopen(zip, argv[3], 0) : nullptr;
    if (!file) {
        std::fprintf(stderr, "talumo-bench-xml-floor: cannot open %s in %s\n", argv[3], argv[2]);
        return 2;
    }
    unsigned long long bytes = 0, events = 0;
    if (std::strcmp(argv[1], "qxml") == 0) {
        Part part(file);
        QXmlStreamReader reader(&part);
        while (!reader.atEnd()) {
            reader.readNext();
            ++events;
        }
        if (reader.hasError()) {
            std::fprintf(stderr, "talumo-bench-xml-floor: %s\n", qPrintable(reader.errorString()));
            return 1;
        }
    } else {
        const bool parse = std::strcmp(argv[1], "expat") == 0;
        XML_Parser parser = parse ? XML_ParserCreate(nullptr) : nullptr;
        if (parser) {
            XML_SetElementHandler(parser, onStart, onEnd);
            XML_SetCharacterDataHandler(parser, onText);
        }
        for (;;) {
            void* buffer = parser ? XML_GetBuffer(parser, kChunk) : nullptr;
            static char sink[kChunk];
            const zip_int64_t n = zip_fread(file, parser ? buffer : sink, kChunk);
            if (n < 0)
                return 1;
            bytes += static_cast<unsigned long long>(n);
            if (parser && XML_ParseBuffer(parser, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
                std::fprintf(stderr, "talumo-bench-xml-floor: %s\n",
                             XML_ErrorString(XML_GetErrorCode(parser)));
                return 1;
            }
            if (n == 0)
                break;
        }
        if (parser)
            XML_ParserFree(parser);
    }
    zip_fclose(file);
    zip_discard(zip);
    std::printf("%llu bytes, %llu tokens\n", bytes, events);
    return 0;
}
