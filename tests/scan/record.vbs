Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set workspace = CreateObject("KorvexSim.SpectraWorkspace")
Set spectrum = workspace.CreateSpectrum("Lamp")

Set detector = CreateObject("KorvexIlvon.ZephScan")
detector.NumChannels = 300
Check "Scan", detector.Scan(spectrum, 2, 100), 1
Check "the channel count", spectrum.NumChannels, 300
Check "the brightest channel", spectrum.Data.Item(241), spectrum.MaxValue
Check "AutoScan", detector.AutoScan(spectrum, 40000, 50, 2), 1
Check "the exposure", spectrum.ExposureTime, 200

Set fixed = CreateObject("KorvexIlvon.ZephIlvonFixed")
Check "the growth of the level", fixed.ScanSignalLevel(200) > detector.GetSignalLevel(60), True
Check "the fixed grating's Scan", fixed.Scan(spectrum, 3, 70), 1
Check "the number of scans", spectrum.NumScans, 3
WScript.Echo "Done."
