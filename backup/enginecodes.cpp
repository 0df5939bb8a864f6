/*
 * Translates between the engine's exception classes, its numeric result codes and their English
 * texts. mappedCode turns the exception being handled into a number in two steps: first by its
 * class, then by whether the given operation reports that number. engineCodeText gives the text
 * for a number and is independent of the first.
 */
#include "backup/enginecodes.h"

#include "backup/backuptypes.h"

namespace backup {

QString engineCodeText(int code)
{
    // Numbers without a text of their own, such as 6 and 10, reach the default and show the number
    // itself.
    switch (code) {
    case 0: return QStringLiteral("success");
    case 1: return QStringLiteral("Error due to illegal values of parameters");
    case 2: return QStringLiteral("Error due to a full disk");
    case 3: return QStringLiteral("Internal error compressing the data");
    case 4: return QStringLiteral("Error due to a file which was held open by another process");
    case 5: return QStringLiteral("Error during read of a file");
    case 7: return QStringLiteral("Error creating the backup archive");
    case 8: return QStringLiteral("Error because backup archive contained no valid header and is probably no or a damaged archive");
    case 9: return QStringLiteral("Error during read of a backup archive");
    case 11: return QStringLiteral("Error during creation of a temporary file");
    case 12: return QStringLiteral("Abortion by the calling application / user");
    case 13: return QStringLiteral("Failed to detect first medium");
    case 14: return QStringLiteral("Password provided incorrect or too short");
    case 98: return QStringLiteral("Error during verification of files");
    case 99: return QStringLiteral("Other error with no specific reason");
    default: return QStringLiteral("Other error (Error code %1)").arg(code);
    }
}

int mappedCode(EngineOperation operation)
{
    int code = -1;
    try {
        // Rethrowing lets the catch clauses sort the error by its class. With no exception in
        // flight this statement ends the program through std::terminate, so call it from a catch
        // block only.
        throw;
    } catch (const EUB_ParameterError &) {
        code = 1;
    } catch (const EUB_DiskFullError &) {
        code = 2;
    } catch (const EUB_ZipError &) {
        code = 3;
    } catch (const EUB_FileOpenError &) {
        code = 4;
    } catch (const EUB_FileReadError &) {
        code = 5;
    } catch (const EUB_CreateStreamError &) {
        code = 7;
    } catch (const EUB_NoProperBackup &) {
        code = 8;
    } catch (const EUB_BackupReadError &) {
        code = 9;
    } catch (const EUB_FileWriteError &) {
        code = 11;
    } catch (const EUB_UserAbortion &) {
        code = 12;
    } catch (const EUB_WrongMedium &) {
        code = 13;
    } catch (const EUB_WrongPassword &) {
        code = 14;
    } catch (...) {
        return -1;
    }
    // The same error can count for one operation and not for another: a wrong password is 14 for
    // Restore, but -1 for Catalog, which keeps only codes up to 10.
    switch (operation) {
    case EngineOperation::Backup: return code == 11 ? -1 : code;
    case EngineOperation::Restore:
    case EngineOperation::Verify: return code;
    case EngineOperation::Catalog: return code <= 10 ? code : -1;
    case EngineOperation::RetrieveComment: return code == 14 ? -1 : code;
    }
    return -1;
}

} // namespace backup
