Sub Check(what, actual, expected)
    If actual <> expected Then WScript.Echo "Failed: " & what & " is " & actual
End Sub

Set station = CreateObject("KorvexSim.Station")
Set spectrum = CreateObject("KorvexSim.SpectraWorkspace").CreateSpectrum("Lamp")

Set jy = CreateObject("KorvexSpectrograph.JobinYvonController")
Check "Init", jy.Init, 1
Check "the handshake", station.TakeSpectrographInput, " <F7>O2000<00>A"

jy.Grating = 0
jy.Wavelength = 546.5
Check "SetSlit", jy.SetSlit(2, 100), 1
Check "the moves", station.TakeSpectrographInput, _
    "a0<0D>ll" & "H0<0D>F0,121200<0D>EE" & "j0,2<0D>k0,2,8<0D>EE"
Check "the grating", jy.Grating, 0
Check "the wavelength", jy.Wavelength, 546.5
Check "the slit", jy.GetSlit(2), 100
Check "another slit", jy.GetSlit(0), 0
Check "Dispersion", jy.Dispersion, -1
station.TakeSpectrographInput

Check "Scan", jy.Scan(spectrum, 2, 100), 1
Check "the number of scans", spectrum.NumScans, 2
Check "the brightest channel", spectrum.Data.Item(792), spectrum.MaxValue

Check "InitJYSerial", jy.InitJYSerial, 1
Check "the second handshake", station.TakeSpectrographInput, " A"
Check "the grating after it", jy.Grating, 1

Set plain = CreateObject("KorvexSpectrograph.ZephSpectrograph")
Check "the front end's Scan", plain.Scan(spectrum, 3, 10), 1
Check "its number of scans", spectrum.NumScans, 3
WScript.Echo "Done."
