// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A digital signature on the case report in PAdES's basic form: a detached CMS signature, SHA-256,
// with the ESS signing-certificate-v2 attribute (/SubFilter /ETSI.CAdES.detached), signed by NSS
// with a certificate and its private key from an NSS database or a token it reaches through
// PKCS #11 (an ICP-Brasil token, say), and added to the PDF as an incremental update that covers
// the whole document. The PDF/A-1b document stays PDF/A-1b.

#include <QByteArray>
#include <QString>

namespace talumo::batch {

struct Signing {
    QString nick;           // the certificate's nickname ("token:nickname" on a token)
    QString database;       // the NSS database folder; empty: $HOME/.pki/nssdb
    int pinDescriptor = -1; // a PIN is read from it, to its first line end; -1: from the terminal
    QString reason;         // the reason written in the signature
};

struct SignedPdf {
    QByteArray pdf;
    QString problem; // Portuguese, for a message; empty when `pdf` is signed
};

// `pdf` (as reportPdf() writes it) signed. A PIN or password the database or the token asks for
// is read from `pinDescriptor` or asked on the terminal with echo off, never taken from the
// command line, and wiped from memory once given to NSS.
SignedPdf signPdf(const QByteArray& pdf, const Signing& signing);

// Whether this build signs at all: the Windows build has no NSS (signing_unavailable.cpp).
bool signingAvailable();

} // namespace talumo::batch
