Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set kvr = CreateObject("KorvexKVR.ZephKVR")
kvr.Wavelength = 600.06
Check "the wavelength", Round(kvr.Wavelength * 100), 60006
kvr.Grating = 2
Check "the grating", kvr.Grating, -1

' Each of these goes through a ZephScan object of its own.
kvr.NumChannels = 1600
kvr.Gain = 7
Set other = CreateObject("KorvexKVR.ZephKVR.1")
Check "the channel count", other.NumChannels, 1600
Check "the gain", other.Gain, 7
WScript.Echo "Done."
