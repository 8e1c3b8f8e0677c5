import { useEffect, useState } from 'react';

export function App() {
  const [settings, setSettings] = useState<string>('');
  useEffect(() => {
    window.api
      .getSettings()
      .then((value) => setSettings(JSON.stringify(value)))
      .catch((error) => setSettings(String(error)));
  }, []);
  return (
    <div className="app-shell" data-testid="app-shell">
      <header className="title-bar">Tessaline</header>
      <main>
        <p className="shell-status">{settings}</p>
      </main>
    </div>
  );
}
