#pragma once

#define IDB_ZEPHPORT 201

#define IDD_PORT_CONTROL 103
#define IDC_BIT_0 201  // the boxes of bits 1 to 15 follow
