Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set workspace = CreateObject("KorvexSim.SpectraWorkspace")
Set one = CreateObject("KorvexOOI.OOISpec")
Set other = CreateObject("KorvexOOI.OOISpec.1")
one.USBSerial = "SIM-A"
other.USBSerial = "SIM-B"
other.DeviceType = 4
other.SetEnableChannel 1, True
other.QE65000TECEnable = True
other.QE65000TECSetPoint = -15

Set a = workspace.CreateSpectrum("a")
Set b = workspace.CreateSpectrum("b")
Check "the first scan", one.Scan(a, 1, 100), 1
Check "the second scan", other.Scan(b, 2, 200), 1

Check "the first serial", one.USBSerial, "SIM-A"
Check "the first length", a.NumChannels, 2048
Check "the first line", a.Data.Item(700), 400
Check "the first number of series", a.Series.Count, 1
Check "the first cooler", one.QE65000TECTemperature, 22

Check "the second serial", other.USBSerial, "SIM-B"
Check "the second length", b.NumChannels, 1024
Check "the second line", b.Data.Item(300), 1400
Check "its other channel", b.Series.Item(1).Item(300), 800
Check "the second cooler", other.QE65000TECTemperature, -15
WScript.Echo "Done."
