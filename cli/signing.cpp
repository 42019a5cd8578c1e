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
#include <cryptohi.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secitem.h>
#include <secoid.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace talumo::batch {

namespace {

// Room for the signature, in bytes: a CMS with a 4096-bit key and a chain of a few certificates
// (an ICP-Brasil chain has three) fits with room to spare.
constexpr qsizetype kSignatureRoom = qsizetype{24} * 1024;

// Joins the error text and symbolic name of the calling thread's last NSPR error. It must run
// before another NSS or NSPR call can replace that error; a null text or name gets a fallback.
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
    // True only when there is a prompt and the descriptor really is a terminal. A PIN piped
    // through a descriptor therefore skips every echo change below and the restoring at the end.
    const bool terminal = prompt != nullptr && ::tcgetattr(fd, &saved) == 0;
    if (prompt) {
        if (::write(fd, prompt, std::strlen(prompt)) < 0)
            return std::nullopt;
        if (terminal) {
            // The quiet settings are a copy, so that `saved` still holds the exact state to put
            // back. TCSAFLUSH also discards anything typed before the prompt.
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
        // One byte at a time, so that nothing after the line end is consumed from a descriptor the
        // caller may go on reading.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of input closes the PIN just as a line end does: "1234" with no newline is read
        // whole, and input that is empty from the start gives an empty PIN, not a failure.
        if (n <= 0 || c == '\n') {
            ended = true;
            break;
        }
        pin.append(c);
    }
    // The user's Enter was not echoed, so a line end is written once the settings are restored;
    // later output then starts on its own line.
    if (terminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        (void)!::write(fd, "\n", 1);
    }
    // 1024 bytes without a line end are refused, not cut short: a truncated PIN would be a wrong
    // one and would cost an attempt on a token.
    if (!ended)
        return std::nullopt;
    // A line ended by CR LF leaves the CR behind: "1234\r\n" arrives here as "1234\r" and is
    // returned as "1234".
    if (pin.endsWith('\r'))
        pin.chop(1);
    return pin;
}

// State shared between cmsSignature(), which hands its address to the NSS calls, and
// pinCallback(), which gets it back as `arg`. The callback can only answer with null, so the
// reason for a refusal travels in `problem`.
struct PinSource {
    int descriptor = -1; // -1: the terminal
    bool given = false;  // once: a wrong PIN is not asked again, so that a token is not locked
    QString problem;
};

char* pinCallback(PK11SlotInfo* slot, PRBool retry, void* arg)
{
    auto* source = static_cast<PinSource*>(arg);
    // NSS sets `retry` after a rejected PIN; `given` also catches a new request that does not come
    // marked as one. The null answer makes NSS give up instead of asking in a loop.
    if (retry || source->given) {
        source->problem = QStringLiteral("o PIN ou a senha não foi aceito");
        return nullptr;
    }
    source->given = true;
    std::optional<QByteArray> pin;
    if (source->descriptor >= 0) {
        pin = readPin(source->descriptor, nullptr);
    } else {
        // The controlling terminal is opened by name, so the question reaches the user even when
        // standard input or output is redirected. It must be open for both reading and writing,
        // since readPin() writes the prompt to it.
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
    // NSS takes ownership of the answer and frees it with its own allocator, so the copy has to
    // come from PORT_Strdup and not from new or a Qt buffer.
    char* copy = PORT_Strdup(pin->constData());
    std::memset(pin->data(), 0, static_cast<std::size_t>(pin->size()));
    return copy;
}

// NSS, open for one signature and shut down after it.
class NssSession {
public:
    // The "sql:" prefix selects the SQLite form of the database (cert9.db, key4.db), and read-only
    // mode lets a signature leave it unchanged. The outcome must be checked with ok() before other
    // NSS calls.
    explicit NssSession(const QString& folder)
    {
        const QByteArray configDir = QByteArrayLiteral("sql:") + QFile::encodeName(folder);
        ok_ = NSS_Initialize(configDir.constData(), "", "", "", NSS_INIT_READONLY) == SECSuccess;
    }
    // Shuts down only what was opened. NSS refuses to shut down while certificates or keys are
    // still referenced, so these must be released first; cmsSignature() does so through its local
    // owners before signPdf() leaves its session's scope.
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

// DER, as much of it as a CMS signature needs.
QByteArray der(unsigned char tag, const QByteArray& content)
{
    QByteArray out(1, static_cast<char>(tag));
    const auto n = static_cast<quint64>(content.size());
    // Lengths below 128 take one byte. Longer ones take a byte holding 0x80 plus the count of
    // length bytes, then the length, most significant first: 300 is 0x012C, so 0x82 0x01 0x2C is
    // written. The loop prepends because it peels off the lowest byte first.
    if (n < 0x80) {
        out.append(static_cast<char>(n));
    } else {
        QByteArray length;
        for (quint64 rest = n; rest > 0; rest >>= 8)
            length.prepend(static_cast<char>(rest & 0xFF));
        out.append(static_cast<char>(0x80 | length.size()));
        out.append(length);
    }
    return out + content;
}

QByteArray sequence(const QByteArray& content)
{
    return der(0x30, content);
}

QByteArray oid(std::initializer_list<unsigned char> bytes)
{
    return der(0x06, QByteArray(reinterpret_cast<const char*>(std::data(bytes)),
                                static_cast<qsizetype>(bytes.size())));
}

// A copy of the item's bytes, so it stays valid after NSS frees the item. No tag or length is
// added: an item that holds only a value, such as the serial number, still needs der().
QByteArray item(const SECItem& i)
{
    return QByteArray(reinterpret_cast<const char*>(i.data), static_cast<qsizetype>(i.len));
}

// A DER SET OF: its elements in the order of their encodings.
QByteArray setOf(QList<QByteArray> elements)
{
    // DER fixes the order of a set by comparing encodings as unsigned bytes, which is how
    // QByteArray compares. Verifiers hash the encoded signed attributes, so their order affects
    // whether the signature checks.
    std::sort(elements.begin(), elements.end());
    QByteArray content;
    for (const QByteArray& e : elements)
        content += e;
    return der(0x31, content);
}

// A detached CMS SignedData (RFC 5652) over `digest` (SHA-256) with `nick`'s certificate and key,
// in the form PAdES's ETSI.CAdES.detached asks for: the signed attributes are the content type,
// the message digest and the ESS signing-certificate-v2 (RFC 5035, the SHA-256 of the signer's
// certificate), and no signing time (the signature dictionary has it). Written here, since NSS's
// CMS encoder offers no way to add that attribute; NSS signs, with the key where it is (a token's
// never leaves it).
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
    // A reason left by pinCallback() wins over the NSS error, which would say only that a login or
    // search failed. The error is read here, before the owners declared below release their
    // objects and can change it.
    const auto fail = [&](const QString& what) {
        problem = pins.problem.isEmpty() ? what + QStringLiteral(": ") + nssError() : pins.problem;
        return std::nullopt;
    };
    // Declared before the key, hence destroyed after it. Both are released on every return below,
    // which the session's shutdown depends on.
    const std::unique_ptr<CERTCertificate, void (*)(CERTCertificate*)> owned(
        cert, &CERT_DestroyCertificate);
    const std::unique_ptr<SECKEYPrivateKey, void (*)(SECKEYPrivateKey*)> key(
        PK11_FindKeyByAnyCert(cert, &pins), &SECKEY_DestroyPrivateKey);
    if (!key)
        return fail(QStringLiteral("a chave privada de \"%1\" não foi encontrada").arg(nick));
    SECOidTag signatureTag = SEC_OID_UNKNOWN;
    QByteArray signatureAlgorithm;
    // The key type settles two things that must agree: the tag NSS signs with and the algorithm
    // identifier written in the CMS. Other key types are refused before anything is signed.
    switch (SECKEY_GetPrivateKeyType(key.get())) {
    case rsaKey:
        signatureTag = SEC_OID_PKCS1_SHA256_WITH_RSA_ENCRYPTION;
        // rsaEncryption, NULL parameters
        signatureAlgorithm = sequence(oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}) +
                                      QByteArray("\x05\x00", 2));
        break;
    case ecKey:
        signatureTag = SEC_OID_ANSIX962_ECDSA_SHA256_SIGNATURE;
        signatureAlgorithm = sequence(oid({0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02}));
        break;
    default:
        problem = QStringLiteral("a chave de \"%1\" não é RSA nem de curva elíptica").arg(nick);
        return std::nullopt;
    }

    const QByteArray sha256 = sequence(oid({0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}));
    const QByteArray data = oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01});
    const QByteArray certHash =
        QCryptographicHash::hash(item(cert->derCert), QCryptographicHash::Sha256);
    const QList<QByteArray> attributes{
        // content type: data
        sequence(oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x03}) + setOf({data})),
        // message digest
        sequence(oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x04}) +
                 setOf({der(0x04, digest)})),
        // signing certificate v2: one ESSCertIDv2, SHA-256 (the default, so not written)
        sequence(oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x02, 0x2F}) +
                 setOf({sequence(sequence(sequence(der(0x04, certHash))))})),
    };
    // Signed as a SET OF, written as [0] IMPLICIT.
    QByteArray signedAttributes = setOf(attributes);
    // NSS allocates the signature's bytes into this item, which is why they are copied and then
    // freed with SECITEM_FreeItem. PR_FALSE frees only the contents, as the item itself is on the
    // stack.
    SECItem signature{siBuffer, nullptr, 0};
    if (SEC_SignData(
            &signature, reinterpret_cast<const unsigned char*>(signedAttributes.constData()),
            static_cast<int>(signedAttributes.size()), key.get(), signatureTag) != SECSuccess)
        return fail(QStringLiteral("a chave privada de \"%1\" não assinou").arg(nick));
    const QByteArray signatureBytes = item(signature);
    SECITEM_FreeItem(&signature, PR_FALSE);
    // Only the tag byte changes, from 0x31 to 0xA0; length and contents stay as signed. This must
    // follow SEC_SignData, because CMS has the signature cover the SET OF form and a verifier puts
    // that tag back before hashing.
    signedAttributes[0] = static_cast<char>(0xA0);

    QByteArray certificates;
    // With PR_TRUE the root is included when found, so a verifier has the whole path at hand. If
    // no chain can be built, the signer's own certificate still goes in, since the signer
    // information refers to it.
    if (CERTCertificateList* chain = CERT_CertChainFromCert(cert, certUsageEmailSigner, PR_TRUE)) {
        for (int i = 0; i < chain->len; ++i)
            certificates += item(chain->certs[i]);
        CERT_DestroyCertificateList(chain);
    } else {
        certificates = item(cert->derCert);
    }
    const QByteArray version1("\x02\x01\x01", 3);
    // The signer is identified by issuer and serial number, which goes with version 1. The issuer
    // item is already complete DER, whereas the serial number is a bare value and gets its INTEGER
    // tag here.
    const QByteArray signer =
        sequence(version1 + sequence(item(cert->derIssuer) + der(0x02, item(cert->serialNumber))) +
                 sha256 + signedAttributes + signatureAlgorithm + der(0x04, signatureBytes));
    // The content information holds only the data type and no content, which makes the signature
    // detached: the signed bytes are those of the PDF outside the gap.
    const QByteArray signedData = sequence(version1 + setOf({sha256}) + sequence(data) +
                                           der(0xA0, certificates) + setOf({signer}));
    return sequence(oid({0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02}) +
                    der(0xA0, signedData));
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

// Reads the last cross-reference section only, without following /Prev, and accepts only a plain
// table, not a cross-reference stream. An object absent from that table is later found as empty
// text, which makes signPdf() refuse.
std::optional<PdfShape> shapeOf(const QByteArray& pdf)
{
    PdfShape shape;
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0)
        return std::nullopt;
    // Skips the nine letters of "startxref" and takes the first line after it: "\n51234\n%%EOF"
    // gives 51234. Text that is no number converts to 0 and is refused with it.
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
        // Two parts open a subsection and three are an entry. For "0 2", "0000000000 65535 f",
        // "0000000015 00000 n", `number` starts at 0, the free entry only advances it, and object
        // 1 gets offset 15. Trimming matters, as an entry's trailing blank would count as another
        // part.
        if (parts.size() == 2) {
            number = parts.at(0).toInt();
        } else if (parts.size() == 3) {
            if (parts.at(2) == "n")
                shape.offsets[number] = parts.at(0).toLongLong();
            ++number;
        }
    }
    const QString text = QString::fromLatin1(pdf.mid(trailer, start - trailer));
    // A missing entry gives an empty string and so the number 0. Object 0 is the head of the free
    // list in a PDF, so 0 can stand for "absent" throughout; only /Info may be absent.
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
    // The first "obj" from the object's offset is the one in its own header, "7 0 obj", so the
    // text between it and "endobj" is the body. An unknown number, 0 included, gives an empty
    // result.
    const qsizetype begin = pdf.indexOf("obj", at->second);
    const qsizetype end = pdf.indexOf("endobj", at->second);
    if (begin < 0 || end < 0)
        return {};
    return pdf.mid(begin + 3, end - begin - 3).trimmed();
}

// Finds an indirect reference of generation 0, so "/Pages 2 0 R" gives 2; a value written in
// place, such as "/Annots [", gives 0. The key goes into the pattern unescaped and must hold no
// special characters.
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
    // Works on UTF-16 units, so a surrogate pair simply becomes two units. "Aé" gives
    // <feff004100e9>.
    for (const QChar c : text) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

} // namespace

bool signingAvailable()
{
    return true;
}

SignedPdf signPdf(const QByteArray& pdf, const Signing& signing)
{
    const auto refuse = [](const QString& why) { return SignedPdf{{}, why}; };
    const std::optional<PdfShape> shape = shapeOf(pdf);
    if (!shape)
        return refuse(QStringLiteral("o PDF do relatório não tem a forma que a assinatura espera"));
    // Walks from the catalog to the page tree, its first child and that page's annotation list. A
    // link not found gives 0 or empty text, which carries down to `annots` being 0, so one test
    // below covers the whole walk. It precedes opening NSS, so no PIN is asked for a document that
    // will be refused.
    const QByteArray catalog = objectText(pdf, *shape, shape->root);
    const int pages = referenceIn(catalog, "/Pages");
    const QByteArray kids = objectText(pdf, *shape, pages);
    const QRegularExpressionMatch firstKid =
        QRegularExpression(QStringLiteral(R"(/Kids\s*\[\s*(\d+)\s+0\s+R)"))
            .match(QString::fromLatin1(kids));
    const int page = firstKid.hasMatch() ? firstKid.captured(1).toInt() : 0;
    const int annots = referenceIn(objectText(pdf, *shape, page), "/Annots");
    // The catalog must end in ">>" because the form is inserted before that closing, and must have
    // no form yet, or the key would appear twice. The annotation list must be empty because it is
    // replaced outright by one holding just the new field.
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
    // Two hexadecimal digits for each byte of room: 49152 zeros. The length is fixed before
    // signing because every later offset and the byte range depend on it.
    const QByteArray placeholder(2 * kSignatureRoom, '0');
    const QByteArray rangeRoom(40, ' ');
    const QByteArray when =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray update = "\n";
    std::map<int, qsizetype> written;
    qsizetype contentsAt = 0, rangeAt = 0;
    // Offsets count from the start of the final file, so the original's size is added, and each is
    // taken just before its object is appended. The original bytes stay as they are, as an
    // incremental update requires.
    written[sig] = pdf.size() + update.size();
    update += QByteArray::number(sig) +
              " 0 obj\n<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n"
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
    // Each object gets a subsection of its own, in ascending order thanks to the map. An entry
    // must be exactly 20 bytes: ten digits of offset, then " 00000 n " and the line end.
    for (const auto& [number, offset] : written) {
        update += QByteArray::number(number) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // /Prev links to the original table, through which readers find the objects not rewritten
    // here. /Root, /Info and /ID are repeated since a reader starts from this newest trailer.
    update += "trailer\n<<\n/Size " + QByteArray::number(appearance + 1) + "\n/Root " +
              QByteArray::number(shape->root) + " 0 R\n" +
              (shape->info ? "/Info " + QByteArray::number(shape->info) + " 0 R\n" : QByteArray()) +
              "/ID " + shape->id + "\n/Prev " + QByteArray::number(shape->xref) +
              "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";

    QByteArray out = pdf + update;
    // Everything but the hexadecimal signature itself, its angle brackets included.
    const qsizetype gapStart = contentsAt;
    const qsizetype gapEnd = contentsAt + placeholder.size() + 2;
    // With `contentsAt` 50000 and a file of 100000 bytes, the gap ends at 99154 and this reads "0
    // 50000 99154 846".
    QByteArray range = "0 " + QByteArray::number(gapStart) + ' ' + QByteArray::number(gapEnd) +
                       ' ' + QByteArray::number(out.size() - gapEnd);
    // Overwrites the first of the 40 reserved blanks without changing any length, so all offsets
    // hold; the blanks left over are plain white space in the array. It must come before the
    // hashing, since the range lies within the signed bytes.
    out.replace(rangeAt, range.size(), range);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(out).first(gapStart));
    hash.addData(QByteArrayView(out).sliced(gapEnd));

    QString problem;
    const std::optional<QByteArray> cms = cmsSignature(hash.result(), signing.nick, pins, problem);
    if (!cms)
        return refuse(problem);
    // Compares bytes with bytes; the hexadecimal form then fits the placeholder, which has twice
    // the room.
    if (cms->size() > kSignatureRoom)
        return refuse(QStringLiteral("a assinatura (%1 bytes) não cabe no espaço reservado (%2)")
                          .arg(cms->size())
                          .arg(kSignatureRoom));
    const QByteArray hex = cms->toHex();
    // Starts after the "<" and replaces only as many digits as there are, so the file keeps its
    // size and the hashed parts stay untouched. The zeros left behind follow the end of the CMS,
    // whose outer length tells a reader where it stops.
    out.replace(gapStart + 1, hex.size(), hex);
    return {out, {}};
}

} // namespace talumo::batch
