#pragma once

#define IDD_FORM 100
#define IDR_FORM_KEYS 101
#define IDC_COUNT 201
#define IDC_LEVEL 202
#define IDC_APPLY 203
#define IDC_FAIL 204
#define IDC_RATIO 205
