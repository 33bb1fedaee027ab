Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set triax = CreateObject("KorvexTriax.ZephTriax")
Check "the wavelength before Init", triax.Wavelength, -1
' Init gives 1 for true, which Not would leave true.
If triax.Init = False Then WScript.Echo "Failed: Init"
triax.Grating = 3
Check "the grating", triax.Grating, 3
triax.Wavelength = 500
Check "the wavelength", Round(triax.Wavelength * 100), 50000
Check "the dispersion", triax.Dispersion, 0.2

Set workspace = CreateObject("KorvexSim.SpectraWorkspace")
Set spectrum = workspace.CreateSpectrum("Lamp")
Check "Scan", triax.Scan(spectrum, 2, 80), 1
Check "the number of scans", spectrum.NumScans, 2
WScript.Echo "Done."
