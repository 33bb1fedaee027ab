#pragma once

#define IDB_OOISPEC 201

#define IDD_OOISPEC 102
#define IDC_NUM_SCANS 201
#define IDC_EXPOSURE 202
#define IDC_SCAN 203
#define IDC_STROBE 204
#define IDC_SERIAL 205
