#pragma once

#define IDB_ZEPHKVR 102

#define IDD_ASSISTANT 105
#define IDD_PANEL 106
