#pragma once
// HTTP(S), SMTP and FTP over libcurl. Each transport lives in its own file beside this one.
