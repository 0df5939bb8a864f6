/*
 * Makes a certificate authority and three server certificates with OpenSSL and writes them with
 * their keys as PEM files. The authority comes first, because its key signs two of the server
 * certificates; the third signs itself. The first key, certificate or file that fails ends the
 * constructor with isValid() still false, and files written before that stay in the folder. The
 * authority's own key is never written, so nothing more can be signed with it later.
 */
#include "testsupport/fundservice/testcertificates.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QFile>

namespace testsupport {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPtr makeKey()
{
    return KeyPtr(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Extension values that depend on the certificate or its issuer are worked out from this
    // context.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext() stores a copy, so the extension is freed here whether or not it was added.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key` named `commonName`, signed by `issuerKey` as `issuer` (itself when null).
CertPtr makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey,
                        bool authority, const char *altNames, long serial)
{
    CertPtr cert(X509_new(), X509_free);
    if (!cert)
        return cert;
    X509 *c = cert.get();
    // The version field counts from zero: 2 stands for X.509 v3, which extensions need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from an hour ago, so a clock slightly behind still accepts it, until 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 60L * 60 * 24 * 30);
    X509_set_pubkey(c, key);
    X509_NAME *name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Pelk test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer, so its subject must be filled in
    // before this point.
    X509 *signer = issuer ? issuer : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    bool ok = true;
    if (authority) {
        ok = ok && addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(c, signer, NID_basic_constraints, "CA:FALSE");
        ok = ok && addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        ok = ok && addExtension(c, signer, NID_subject_alt_name, altNames);
    }
    // "hash" is computed from the certificate's public key, which must therefore be set already.
    ok = ok && addExtension(c, signer, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field and extension set above. A
    // failure hands the caller a null pointer.
    if (!ok || X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        cert.reset();
    return cert;
}

bool writePem(const QString &path, X509 *cert, EVP_PKEY *key)
{
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    // One object per call: the key is written only when cert is null, and then without encryption,
    // so a server can load it without a passphrase.
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose() comes first in the condition so that the file is closed even after a failed write;
    // it also flushes, and a full disk may show only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace

TestCertificates::TestCertificates(const QString &folder, const QString &authorityName) : m_folder(folder)
{
    QDir().mkpath(folder);
    KeyPtr caKey = makeKey();
    if (!caKey)
        return;
    // Kept in a variable because constData() points into it during the call below.
    const QByteArray caName = authorityName.toUtf8();
    CertPtr ca = makeCertificate(caKey.get(), caName.constData(), nullptr, nullptr, true, nullptr, 1);
    if (!ca || !writePem(caFile(), ca.get(), nullptr))
        return;

    struct Server
    {
        Pair files;
        const char *name;
        const char *altNames;
        bool signedByAuthority;
    };
    // Each bad certificate has one fault: the other host's is signed by the authority but has the
    // wrong name, and the untrusted one has the right names but no known signer.
    const Server servers[] = {
        {localServer(), "127.0.0.1", "IP:127.0.0.1,DNS:localhost", true},
        {otherHostServer(), "other.example", "DNS:other.example", true},
        {untrustedServer(), "127.0.0.1", "IP:127.0.0.1,DNS:localhost", false},
    };
    // The authority has serial 1, so the servers get 2, 3 and 4.
    long serial = 2;
    for (const Server &s : servers) {
        KeyPtr key = makeKey();
        if (!key)
            return;
        CertPtr cert = s.signedByAuthority
            ? makeCertificate(key.get(), s.name, ca.get(), caKey.get(), false, s.altNames, serial++)
            : makeCertificate(key.get(), s.name, nullptr, nullptr, false, s.altNames, serial++);
        if (!cert || !writePem(s.files.certificate, cert.get(), nullptr) || !writePem(s.files.key, nullptr, key.get()))
            return;
    }
    m_valid = true;
}

} // namespace testsupport
