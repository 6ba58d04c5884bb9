/*
 * Logs a failing 3D device result code and hands over to the application's fatal error, while zero
 * and positive codes pass silently.
 */
#include "core/DirectXResult.h"

#include "core/App.h"
#include "core/StringTable.h"

void CheckDirectXResult(int32_t code, const char* description) {
    if (code < 0) {
        ReportDirectXError(code, description);
    }
}

void ReportDirectXError(int32_t code, const char* description) {
    App& app = App::Get();
    app.Log("DirectX error %XH: %s", static_cast<unsigned>(code), description ? description : "");
    app.FatalErrorId(StringId::VideoCardError, "");
}
