/*
 * Tests the support code that components and hosts share: automation strings, identities, variant
 * conversion, the registration file, class lookup and the memory stream. Tests that go through the
 * shared registration file first point the process at one in a temporary directory and clear that
 * setting at their end, because it lives in an environment variable that later tests would
 * inherit. The others work on local objects alone.
 */
#include <gtest/gtest.h>

#include "platform/com/host.h"
#include "platform/com/registry.h"
#include "platform/com/support.h"
#include "testsupport/support/tempdir.h"

namespace com {
namespace {

// The text has ten characters, the sixth of them a zero. The length must come from the string
// itself, as a search for a terminator would stop at five.
TEST(AutomationStrings, KeepTheirLengthAndEveryCharacter)
{
    const QString text = QString::fromUtf8("Caf\xC3\xA9 ") + QChar(0) + "tail";
    BSTR b = toBstr(text);
    EXPECT_EQ(SysStringLen(b), UINT(text.size()));
    EXPECT_EQ(fromBstr(b), text); // an embedded zero does not cut the text
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(fromBstr(nullptr), QString());
    // An empty string is an allocated one of length zero, distinct from null, although both report
    // the same length.
    BSTR empty = SysAllocString(u"");
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

// Writing gives upper-case digits, while reading takes either case.
TEST(Identities, ReadAndWrittenInTheirBracedForm)
{
    const GUID g = {0xE2563810, 0x2828, 0x46B1, {0x93, 0xB2, 0x4C, 0xA4, 0x1E, 0x30, 0x41, 0x70}};
    EXPECT_EQ(guidToString(g), "{E2563810-2828-46B1-93B2-4CA41E304170}");
    GUID back{};
    ASSERT_TRUE(guidFromString("{e2563810-2828-46b1-93b2-4ca41e304170}", &back));
    EXPECT_EQ(back, g);
    // In turn: no braces, a digit that is not hexadecimal, a wrong separator, braces around
    // nothing, and an empty text.
    for (const char *bad : {"E2563810-2828-46B1-93B2-4CA41E304170", "{E2563810-2828-46B1-93B2-4CA41E30417G}",
                            "{E2563810+2828-46B1-93B2-4CA41E304170}", "{}", ""}) {
        // A fresh copy for each text shows that a failed parse leaves the target as it was.
        GUID untouched = g;
        EXPECT_FALSE(guidFromString(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, g);
    }
}

TEST(Variants, ConversionsThatDispatchCallsRelyOn)
{
    struct Case
    {
        const char *name;
        Variant from;
        VARTYPE to;
        HRESULT hr;
        QString text;
        int number;
    };
    // VARIANT_TRUE is -1, not 1, which is why a true boolean turns into the text "-1" and the
    // integer 1 must become -1 as a boolean. 99999999999 is a valid number but exceeds the 32-bit
    // limit of 2147483647, so it reports an overflow and not a type mismatch.
    const Case cases[] = {
        {"text true", Variant::text("True"), VT_BOOL, S_OK, "", VARIANT_TRUE},
        {"text false any case", Variant::text("fALSE"), VT_BOOL, S_OK, "", VARIANT_FALSE},
        {"text number", Variant::text(" -1 "), VT_BOOL, S_OK, "", VARIANT_TRUE},
        {"text zero", Variant::text("0"), VT_BOOL, S_OK, "", VARIANT_FALSE},
        {"text that is no boolean", Variant::text("maybe"), VT_BOOL, DISP_E_TYPEMISMATCH, "", 0},
        {"integer one is true", Variant::integer(1), VT_BOOL, S_OK, "", VARIANT_TRUE},
        {"boolean as text", Variant::boolean(true), VT_BSTR, S_OK, "-1", 0},
        {"integer as text", Variant::integer(42), VT_BSTR, S_OK, "42", 0},
        {"text as integer", Variant::text("123"), VT_I4, S_OK, "", 123},
        {"text that is no integer", Variant::text("12a"), VT_I4, DISP_E_TYPEMISMATCH, "", 0},
        {"too large", Variant::text("99999999999"), VT_I4, DISP_E_OVERFLOW, "", 0},
        {"empty is empty text", Variant(), VT_BSTR, S_OK, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Variant out;
        ASSERT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr);
        // For a failed conversion only the result code is checked.
        if (FAILED(c.hr))
            continue;
        ASSERT_EQ(out.vt, c.to);
        if (c.to == VT_BSTR)
            EXPECT_EQ(fromBstr(out.bstrVal), c.text);
        else if (c.to == VT_BOOL)
            EXPECT_EQ(out.boolVal, c.number);
        else
            EXPECT_EQ(out.lVal, c.number);
    }
}

// Covers a source that merely points at its string, and a call whose source and destination are
// the same variant.
TEST(Variants, ByReferenceAndInPlace)
{
    BSTR text = toBstr("True");
    // A plain VARIANT does not clear itself; the string stays with the test, which frees it below.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &text;
    Variant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BOOL), S_OK);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    SysFreeString(text);

    // The text must be read before the destination is cleared, or the 7 would be lost.
    Variant same = Variant::text("7");
    ASSERT_EQ(VariantChangeType(&same, &same, 0, VT_I4), S_OK);
    EXPECT_EQ(same.vt, VT_I4);
    EXPECT_EQ(same.lVal, 7);
}

// {A}2 begins with the same characters as {A} without lying below it, so it must outlive the
// removal of {A}. The parent CLSID, never set directly, exists because setValue creates it, and it
// stays as well.
TEST(RegistrationFile, KeysWithoutRegardToCaseAndTreesRemovedWhole)
{
    RegistryFile r;
    r.setValue("CLSID\\{A}\\InprocServer32", "", "/lib/a.so");
    r.setValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apartment");
    r.setValue("CLSID\\{A}2", "", "neighbour");
    EXPECT_TRUE(r.hasKey("clsid\\{a}"));
    EXPECT_EQ(r.value("clsid\\{a}\\inprocserver32", "threadingmodel").value_or(""), "Apartment");
    EXPECT_EQ(r.subkeys("CLSID"), (QStringList{"{A}", "{A}2"}));
    r.deleteTree("CLSID\\{A}");
    EXPECT_FALSE(r.hasKey("CLSID\\{A}\\InprocServer32"));
    EXPECT_TRUE(r.hasKey("CLSID\\{A}2"));
    EXPECT_TRUE(r.hasKey("CLSID"));
}

TEST(RegistrationFile, SavedAndReadBackWithAwkwardTexts)
{
    testsupport::TempDir dir;
    RegistryFile r;
    // Backslashes, quotes and a newline in one value exercise each escape; the equals sign inside
    // the next name must not be taken for the separator.
    r.setValue("Key\\Sub", "", "C:\\path with \"quotes\"\nand a line");
    r.setValue("Key\\Sub", "name=odd", "=");
    // A key without values has only its own line in the file to survive by.
    r.createKey("Empty\\Key");
    // The directory "nested" is not there yet; save has to create it.
    const QString path = dir.file("nested/classes.reg");
    ASSERT_TRUE(r.save(path));
    RegistryFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.value("Key\\Sub").value_or(""), "C:\\path with \"quotes\"\nand a line");
    EXPECT_EQ(back.value("Key\\Sub", "name=odd").value_or(""), "=");
    EXPECT_TRUE(back.hasKey("Empty\\Key"));
    RegistryFile missing;
    EXPECT_TRUE(missing.load(dir.file("none.reg")));
    EXPECT_FALSE(missing.hasKey("Key"));
}

// Registers over a stale key, then unregisters, and reads the file back after each step.
TEST(RegistrationFile, ScriptReplacesItsKeysWholeAndUnregistrationKeepsTheParent)
{
    testsupport::TempDir dir;
    setRegistryFilePath(dir.file("classes.reg"));
    // The first list holds the owned keys, the second the entries. The Flag entry has a null
    // value, so it creates just the key.
    const RegistrationScript script{
        {"Vendor.Thing", "CLSID\\%CLSID%"},
        {{"Vendor.Thing\\CLSID", "", "%CLSID%"}, {"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%"}, {"CLSID\\%CLSID%\\Flag", nullptr, nullptr}},
    };
    const QMap<QString, QString> placeholders{{"%CLSID%", "{C}"}, {"%MODULE%", "/lib/thing.so"}};
    // Put below an owned key beforehand, to show that registration replaces the whole tree and
    // does not merge into it.
    ASSERT_TRUE(editRegistry([](RegistryFile &r) {
        r.setValue("CLSID\\{C}\\Old", "", "stale");
        return true;
    }));
    EXPECT_EQ(applyRegistration(script, placeholders, true), S_OK);
    RegistryFile r;
    ASSERT_TRUE(readRegistry(&r));
    EXPECT_EQ(r.value("CLSID\\{C}\\InprocServer32").value_or(""), "/lib/thing.so");
    EXPECT_TRUE(r.hasKey("CLSID\\{C}\\Flag"));
    EXPECT_FALSE(r.hasKey("CLSID\\{C}\\Old"));
    CLSID unused{};
    EXPECT_EQ(CLSIDFromProgID("Vendor.Thing", &unused), CO_E_CLASSSTRING); // "{C}" is no identity

    // CLSID is not an owned key, as other classes may have entries there, so it remains after its
    // child {C} is gone.
    EXPECT_EQ(applyRegistration(script, placeholders, false), S_OK);
    ASSERT_TRUE(readRegistry(&r));
    EXPECT_FALSE(r.hasKey("Vendor.Thing"));
    EXPECT_FALSE(r.hasKey("CLSID\\{C}"));
    EXPECT_TRUE(r.hasKey("CLSID"));
    setRegistryFilePath({});
}

TEST(RegistrationFile, PathFollowsTheEnvironment)
{
    setRegistryFilePath("/somewhere/else.reg");
    EXPECT_EQ(registryFilePath(), "/somewhere/else.reg");
    // An empty path removes the variable, which brings back the per-user location.
    setRegistryFilePath({});
    EXPECT_TRUE(registryFilePath().endsWith("/pelkw7/classes.reg"));
    EXPECT_TRUE(registryFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

// Goes through three failures in turn: a class with no registration, a registered file that is not
// a library, and a library path that does not exist.
TEST(Host, UnknownClassesAndLibrariesAreReported)
{
    testsupport::TempDir dir;
    setRegistryFilePath(dir.file("classes.reg"));
    const CLSID clsid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void *p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    ASSERT_TRUE(editRegistry([&](RegistryFile &r) {
        // The file exists but holds plain text, so the lookup succeeds and it is the loading that
        // fails.
        r.setValue("CLSID\\" + guidToString(clsid) + "\\InprocServer32", "", dir.write("not-a-library.so", "text"));
        return true;
    }));
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(registerServer(dir.file("missing.so")), CO_E_DLLNOTFOUND);
    setRegistryFilePath({});
}

TEST(MemoryStreams, ReadWhatWasWrittenAndTellAShortRead)
{
    auto s = MemoryStream::create();
    ULONG n = 0;
    ASSERT_EQ(s->Write("abcdef", 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    // Writing leaves the position at the end; without going back, the read would find nothing.
    s->rewind();
    char buffer[8] = {};
    EXPECT_EQ(s->Read(buffer, 4, &n), S_OK);
    EXPECT_EQ(QByteArray(buffer, int(n)), "abcd");
    // Four of the six bytes are gone, so this read asks for four and gets two. S_FALSE marks the
    // short read, and `n` tells how many bytes of the buffer are new.
    EXPECT_EQ(s->Read(buffer, 4, &n), S_FALSE);
    EXPECT_EQ(QByteArray(buffer, int(n)), "ef");
}

} // namespace
} // namespace com
