#pragma once

#define IDB_ZEPHPID 201

#define IDD_PID_CONTROL 103

// Each regulator has a run of control ids: its first one plus an offset.
#define IDC_PELTIER1 201
#define IDC_PELTIER2 208
#define IDC_SPECTRO 215
#define OFFSET_ENABLED 0
#define OFFSET_ACTUAL 1
#define OFFSET_SET 2
#define OFFSET_SAMPLE_TIME 3
#define OFFSET_Q0 4
#define OFFSET_Q1 5
#define OFFSET_Q2 6

#define IDC_RELOAD 222
#define IDC_REFRESH_ACTUAL 223
#define IDC_SET_VALUES 224
#define IDC_PELTIER2_GROUP 225
#define IDC_FOLD 226
#define IDC_EXPERT_MODE 227
