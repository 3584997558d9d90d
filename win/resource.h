// Resource identifiers of korvel.exe, shared by korvel.rc and the code.
#pragma once

#define IDI_KORVEL 1
#define IDB_LOGO 101
