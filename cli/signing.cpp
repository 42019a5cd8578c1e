// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/signing.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

// NSS names a structure member "slots", which Qt makes a keyword.
#undef slots
#include <cert.h>
#include <cms.h>
#include <nss.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secerr.h>
#include <secoid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace talumo::batch {

namespace {

// Room for the signature, in bytes: a CMS with a 4096-bit key and a chain of a few certificates
// (an ICP-Brasil chain has three) fits with room to spare.
constexpr qsizetype kSignatureRoom = qsizetype{24} * 1024;

QString nssError()
{
    const PRErrorCode code = PR_GetError();
    const char* name = PR_ErrorToName(code);
    const char* text = PR_ErrorToString(code, PR_LANGUAGE_I_DEFAULT);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text ? text : "erro do NSS"),
                                         QString::fromUtf8(name ? name : "?"));
}

// A PIN read up to the first line end, from `fd`; with `prompt`, the terminal's echo off.
std::optional<QByteArray> readPin(int fd, const char* prompt)
{
    termios saved{};
    const bool terminal = prompt != nullptr && ::tcgetattr(fd, &saved) == 0;
    if (prompt) {
        if (::write(fd, prompt, std::strlen(prompt)) < 0)
            return std::nullopt;
        if (terminal) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(fd, TCSAFLUSH, &quiet);
        }
    }
    QByteArray pin;
    pin.reserve(1025); // one buffer, so that no copy of the PIN is left where it grew
    char c = 0;
    bool ended = false;
    while (pin.size() < 1024) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n') {
            ended = true;
            break;
        }
        pin.append(c);
    }
    if (terminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        (void)!::write(fd, "\n", 1);
    }
    if (!ended)
        return std::nullopt;
    if (pin.endsWith('\r'))
        pin.chop(1);
    return pin;
}

struct PinSource {
    int descriptor = -1; // -1: the terminal
    bool given = false;  // once: a wrong PIN is not asked again, so that a token is not locked
    QString problem;
};

char* pinCallback(PK11SlotInfo* slot, PRBool retry, void* arg)
{
    auto* source = static_cast<PinSource*>(arg);
    if (retry || source->given) {
        source->problem = QStringLiteral("o PIN ou a senha não foi aceito");
        return nullptr;
    }
    source->given = true;
    std::optional<QByteArray> pin;
    if (source->descriptor >= 0) {
        pin = readPin(source->descriptor, nullptr);
    } else {
        const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0) {
            source->problem = QStringLiteral(
                "o banco NSS ou o token pede um PIN e não há terminal para perguntá-lo; dê-o por "
                "um descritor de arquivo (--pin-fd N)");
            return nullptr;
        }
        const QByteArray prompt = QStringLiteral("PIN ou senha de %1: ")
                                      .arg(QString::fromUtf8(PK11_GetTokenName(slot)))
                                      .toUtf8();
        pin = readPin(tty, prompt.constData());
        ::close(tty);
    }
    if (!pin) {
        source->problem = QStringLiteral("o PIN não pôde ser lido");
        return nullptr;
    }
    char* copy = PORT_Strdup(pin->constData());
    std::memset(pin->data(), 0, static_cast<std::size_t>(pin->size()));
    return copy;
}

// NSS, open for one signature and shut down after it.
class NssSession {
public:
    explicit NssSession(const QString& folder)
    {
        const QByteArray configDir = QByteArrayLiteral("sql:") + QFile::encodeName(folder);
        ok_ = NSS_Initialize(configDir.constData(), "", "", "", NSS_INIT_READONLY) == SECSuccess;
    }
    ~NssSession()
    {
        if (ok_)
            NSS_Shutdown();
    }
    NssSession(const NssSession&) = delete;
    NssSession& operator=(const NssSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// A detached CMS signature of `digest` (SHA-256) with `nick`'s certificate and key.
std::optional<QByteArray> cmsSignature(const QByteArray& digest, const QString& nick,
                                       PinSource& pins, QString& problem)
{
    const QByteArray name = nick.toUtf8();
    CERTCertificate* cert = PK11_FindCertFromNickname(name.constData(), &pins);
    if (!cert) {
        problem = pins.problem.isEmpty()
                      ? QStringLiteral("o certificado \"%1\" não está no banco NSS").arg(nick)
                      : pins.problem;
        return std::nullopt;
    }
    NSSCMSMessage* message = NSS_CMSMessage_Create(nullptr);
    std::optional<QByteArray> out;
    const auto fail = [&](const QString& what) {
        problem = pins.problem.isEmpty() ? what + QStringLiteral(": ") + nssError() : pins.problem;
    };
    do {
        NSSCMSSignedData* data = NSS_CMSSignedData_Create(message);
        NSSCMSContentInfo* info = NSS_CMSMessage_GetContentInfo(message);
        if (!data || NSS_CMSContentInfo_SetContent_SignedData(message, info, data) != SECSuccess ||
            NSS_CMSContentInfo_SetContent_Data(message, NSS_CMSSignedData_GetContentInfo(data),
                                               nullptr, PR_TRUE) != SECSuccess) {
            fail(QStringLiteral("a assinatura CMS não pôde ser montada"));
            break;
        }
        NSSCMSSignerInfo* signer = NSS_CMSSignerInfo_Create(message, cert, SEC_OID_SHA256);
        if (!signer ||
            NSS_CMSSignerInfo_IncludeCerts(signer, NSSCMSCM_CertChain, certUsageEmailSigner) !=
                SECSuccess ||
            NSS_CMSSignerInfo_AddSigningTime(signer, PR_Now()) != SECSuccess ||
            NSS_CMSSignedData_AddSignerInfo(data, signer) != SECSuccess) {
            fail(QStringLiteral("o certificado \"%1\" não serve para assinar").arg(nick));
            break;
        }
        QByteArray digestCopy = digest;
        SECItem digestItem{siBuffer, reinterpret_cast<unsigned char*>(digestCopy.data()),
                           static_cast<unsigned int>(digestCopy.size())};
        if (NSS_CMSSignedData_SetDigestValue(data, SEC_OID_SHA256, &digestItem) != SECSuccess) {
            fail(QStringLiteral("a assinatura CMS não pôde ser montada"));
            break;
        }
        PLArenaPool* arena = PORT_NewArena(4096);
        SECItem encoded{siBuffer, nullptr, 0};
        NSSCMSEncoderContext* encoder =
            NSS_CMSEncoder_Start(message, nullptr, nullptr, &encoded, arena, pinCallback, &pins,
                                 nullptr, nullptr, nullptr, nullptr);
        if (encoder && NSS_CMSEncoder_Finish(encoder) == SECSuccess && encoded.len > 0)
            out = QByteArray(reinterpret_cast<const char*>(encoded.data),
                             static_cast<qsizetype>(encoded.len));
        else
            fail(QStringLiteral("a chave privada de \"%1\" não assinou").arg(nick));
        PORT_FreeArena(arena, PR_FALSE);
    } while (false);
    NSS_CMSMessage_Destroy(message);
    CERT_DestroyCertificate(cert);
    return out;
}

// The parts of the report's PDF an incremental update needs: where each object starts (from the
// cross-reference table), the trailer's entries and the objects to be written anew.
struct PdfShape {
    std::map<int, qsizetype> offsets;
    int size = 0;
    int root = 0, info = 0;
    QByteArray id; // the trailer's /ID array
    qsizetype xref = 0;
};

std::optional<PdfShape> shapeOf(const QByteArray& pdf)
{
    PdfShape shape;
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    shape.xref = pdf.mid(start + 9, 24).trimmed().split('\n').first().trimmed().toLongLong();
    if (shape.xref <= 0 || !pdf.mid(shape.xref).startsWith("xref"))
        return std::nullopt;
    const qsizetype trailer = pdf.indexOf("trailer", shape.xref);
    if (trailer < 0)
        return std::nullopt;
    // The table: subsections "first count" and 20-byte entries.
    const QList<QByteArray> lines = pdf.mid(shape.xref + 4, trailer - shape.xref - 4).split('\n');
    int number = 0;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) {
            number = parts.at(0).toInt();
        } else if (parts.size() == 3) {
            if (parts.at(2) == "n")
                shape.offsets[number] = parts.at(0).toLongLong();
            ++number;
        }
    }
    const QString text = QString::fromLatin1(pdf.mid(trailer, start - trailer));
    const auto entry = [&](const char* pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(text);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    shape.size = entry(R"(/Size\s+(\d+))").toInt();
    shape.root = entry(R"(/Root\s+(\d+)\s+0\s+R)").toInt();
    shape.info = entry(R"(/Info\s+(\d+)\s+0\s+R)").toInt();
    shape.id = entry(R"(/ID\s*(\[[^\]]*\]))").toLatin1();
    if (shape.size == 0 || shape.root == 0 || shape.id.isEmpty())
        return std::nullopt;
    return shape;
}

// The dictionary of object `number` ("<< ... >>"), as written.
QByteArray objectText(const QByteArray& pdf, const PdfShape& shape, int number)
{
    const auto at = shape.offsets.find(number);
    if (at == shape.offsets.end())
        return {};
    const qsizetype begin = pdf.indexOf("obj", at->second);
    const qsizetype end = pdf.indexOf("endobj", at->second);
    if (begin < 0 || end < 0)
        return {};
    return pdf.mid(begin + 3, end - begin - 3).trimmed();
}

int referenceIn(const QByteArray& dictionary, const char* key)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QLatin1String(key) + QStringLiteral(R"(\s+(\d+)\s+0\s+R)"))
            .match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QByteArray pdfString(const QString& text)
{
    // UTF-16BE with its byte order mark, hexadecimal: any text, nothing to escape.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

} // namespace

SignedPdf signPdf(const QByteArray& pdf, const Signing& signing)
{
    const auto refuse = [](const QString& why) { return SignedPdf{{}, why}; };
    const std::optional<PdfShape> shape = shapeOf(pdf);
    if (!shape)
        return refuse(QStringLiteral("o PDF do relatório não tem a forma que a assinatura espera"));
    const QByteArray catalog = objectText(pdf, *shape, shape->root);
    const int pages = referenceIn(catalog, "/Pages");
    const QByteArray kids = objectText(pdf, *shape, pages);
    const QRegularExpressionMatch firstKid =
        QRegularExpression(QStringLiteral(R"(/Kids\s*\[\s*(\d+)\s+0\s+R)"))
            .match(QString::fromLatin1(kids));
    const int page = firstKid.hasMatch() ? firstKid.captured(1).toInt() : 0;
    const int annots = referenceIn(objectText(pdf, *shape, page), "/Annots");
    if (!catalog.endsWith(">>") || catalog.contains("/AcroForm") || annots == 0 ||
        objectText(pdf, *shape, annots) != "[ ]")
        return refuse(QStringLiteral("o PDF do relatório não tem a forma que a assinatura espera"));

    QString folder = signing.database;
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.pki/nssdb");
    const NssSession nss(folder);
    if (!nss.ok())
        return refuse(
            QStringLiteral("o banco NSS em %1 não pôde ser aberto: %2").arg(folder, nssError()));
    PinSource pins;
    pins.descriptor = signing.pinDescriptor;
    PK11_SetPasswordFunc(pinCallback);

    // The update: the signature (new), its field (new), the catalog with the form and the first
    // page's list of annotations, now holding the field.
    const int sig = shape->size;
    const int field = shape->size + 1;
    const int appearance = shape->size + 2; // empty: PDF/A wants one on every widget
    const QByteArray placeholder(2 * kSignatureRoom, '0');
    const QByteArray rangeRoom(40, ' ');
    const QByteArray when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray update = "\n";
    std::map<int, qsizetype> written;
    qsizetype contentsAt = 0, rangeAt = 0;
    written[sig] = pdf.size() + update.size();
    update += QByteArray::number(sig) +
              " 0 obj\n<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /adbe.pkcs7.detached\n"
              "/ByteRange [";
    rangeAt = pdf.size() + update.size();
    update += rangeRoom + "]\n/Contents ";
    contentsAt = pdf.size() + update.size();
    update += '<' + placeholder + ">\n/M (D:" + when + "Z)\n/Reason " + pdfString(signing.reason) +
              "\n>>\nendobj\n";
    written[field] = pdf.size() + update.size();
    update += QByteArray::number(field) +
              " 0 obj\n<<\n/Type /Annot\n/Subtype /Widget\n/FT /Sig\n/T (Assinatura1)\n/F 132\n"
              "/Rect [0 0 0 0]\n/P " +
              QByteArray::number(page) + " 0 R\n/V " + QByteArray::number(sig) +
              " 0 R\n/AP << /N " + QByteArray::number(appearance) + " 0 R >>\n>>\nendobj\n";
    written[appearance] = pdf.size() + update.size();
    update += QByteArray::number(appearance) +
              " 0 obj\n<<\n/Type /XObject\n/Subtype /Form\n/BBox [0 0 0 0]\n/Length 0\n>>\n"
              "stream\n\nendstream\nendobj\n";
    written[shape->root] = pdf.size() + update.size();
    update += QByteArray::number(shape->root) + " 0 obj\n" + catalog.chopped(2) +
              "/AcroForm << /Fields [" + QByteArray::number(field) +
              " 0 R] /SigFlags 3 >>\n>>\nendobj\n";
    written[annots] = pdf.size() + update.size();
    update +=
        QByteArray::number(annots) + " 0 obj\n[" + QByteArray::number(field) + " 0 R]\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [number, offset] : written) {
        update += QByteArray::number(number) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<<\n/Size " + QByteArray::number(appearance + 1) + "\n/Root " +
              QByteArray::number(shape->root) + " 0 R\n" +
              (shape->info ? "/Info " + QByteArray::number(shape->info) + " 0 R\n" : QByteArray()) +
              "/ID " + shape->id + "\n/Prev " + QByteArray::number(shape->xref) +
              "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";

    QByteArray out = pdf + update;
    // Everything but the hexadecimal signature itself, its angle brackets included.
    const qsizetype gapStart = contentsAt;
    const qsizetype gapEnd = contentsAt + placeholder.size() + 2;
    QByteArray range = "0 " + QByteArray::number(gapStart) + ' ' + QByteArray::number(gapEnd) +
                       ' ' + QByteArray::number(out.size() - gapEnd);
    out.replace(rangeAt, range.size(), range);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(out).first(gapStart));
    hash.addData(QByteArrayView(out).sliced(gapEnd));

    QString problem;
    const std::optional<QByteArray> cms = cmsSignature(hash.result(), signing.nick, pins, problem);
    if (!cms)
        return refuse(problem);
    if (cms->size() > kSignatureRoom)
        return refuse(QStringLiteral("a assinatura (%1 bytes) não cabe no espaço reservado (%2)")
                          .arg(cms->size())
                          .arg(kSignatureRoom));
    const QByteArray hex = cms->toHex();
    out.replace(gapStart + 1, hex.size(), hex);
    return {out, {}};
}

} // namespace talumo::batch
