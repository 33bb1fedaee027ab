#pragma once

#define IDB_ZEPHLIFT 201

#define IDD_LIFT_CONTROL 102
#define IDC_SLOTS 201
