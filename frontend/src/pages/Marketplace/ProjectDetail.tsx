// One project's detail view: header card, Description and Gallery & Media tabs, Project Info and
// Get Content cards. Every address leaves through openExternal, and only web addresses do.
import { useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { buttonLinkOpens, descriptionLinkOpens, type MarketplaceProject, type Nature } from './model';

interface ProjectDetailProps {
  project: MarketplaceProject;
  nature: Nature;
  onBack: () => void;
}

function openAddress(address: string | null | undefined) {
  if (!buttonLinkOpens(address)) return;
  window.api.openExternal(address).catch((error: unknown) => console.error('Failed to open link:', error));
}

// Clicks inside a description link never navigate the page; only http, https and mailto open.
function takeOverLink(event: MouseEvent<HTMLDivElement>) {
  if (event.button !== 0 && event.button !== 1) return;
  const anchor = event.target instanceof Element ? event.target.closest('a') : null;
  if (!anchor) return;
  event.preventDefault();
  const href = anchor.getAttribute('href') ?? '';
  if (!descriptionLinkOpens(href)) return;
  window.api.openExternal(href).catch((error: unknown) => console.error('Failed to open link:', error));
}

export function ProjectDetail({ project, nature, onBack }: ProjectDetailProps) {
  const { t, i18n } = useTranslation();
  const [tab, setTab] = useState<'description' | 'gallery'>('description');
  const [shot, setShot] = useState(0);
  const screenshots = project.screenshots ?? [];
  const backdrop = screenshots[0] ?? project.thumbnailUrl ?? project.iconUrl ?? null;
  const icon = project.iconUrl ?? project.thumbnailUrl ?? null;
  const curseforge = project.curseforgeUrl ?? '';
  const updated = project.latestDate ? new Date(project.latestDate) : null;
  const current = screenshots.length ? screenshots[Math.min(shot, screenshots.length - 1)] : null;
  const step = (by: number) => setShot((index) => (index + by + screenshots.length) % screenshots.length);

  return (
    <div className="project-detail" data-project-id={project.id}>
      <button type="button" className="btn btn--ghost project-detail__back" onClick={onBack}>
        <Icon name="chevronLeft" size={14} />
        {t('marketplace.backToBrowse')}
      </button>

      <section className="project-hero">
        {backdrop ? <div className="project-hero__backdrop" style={{ backgroundImage: `url("${backdrop}")` }} /> : null}
        <div className="project-hero__content">
          {icon ? (
            <img className="project-hero__icon" src={icon} alt="" />
          ) : (
            <div className="project-hero__icon project-hero__icon--placeholder" aria-hidden="true">
              <Icon name="box" size={32} />
            </div>
          )}
          <div className="project-hero__text">
            <h1 className="project-hero__name">{project.name}</h1>
            <span className="project-hero__creator">
              {t('marketplace.by')} {project.creatorName}
              <Icon name="check" size={12} className="project-hero__verified" />
            </span>
            <div className="project-hero__badges">
              <span className={`project-badge project-badge--${nature}`}>{t(`marketplace.category.${nature}`)}</span>
              {(project.categories ?? []).slice(0, 3).map((category) => (
                <span key={category} className="project-badge">
                  {category}
                </span>
              ))}
            </div>
          </div>
          <button
            type="button"
            className="btn btn--primary project-hero__get"
            disabled={curseforge === ''}
            onClick={() => openAddress(curseforge)}
          >
            <Icon name="download" size={14} />
            {t('marketplace.getPack')}
          </button>
        </div>
      </section>

      <div className="project-detail__layout">
        <div className="project-detail__main">
          <div className="project-tabs" role="tablist">
            <button
              type="button"
              role="tab"
              aria-selected={tab === 'description'}
              className={tab === 'description' ? 'project-tabs__tab project-tabs__tab--active' : 'project-tabs__tab'}
              onClick={() => setTab('description')}
            >
              {t('marketplace.tabs.description')}
            </button>
            <button
              type="button"
              role="tab"
              aria-selected={tab === 'gallery'}
              className={tab === 'gallery' ? 'project-tabs__tab project-tabs__tab--active' : 'project-tabs__tab'}
              onClick={() => setTab('gallery')}
            >
              {t('marketplace.tabs.gallery')}
            </button>
          </div>
          {tab === 'description' ? (
            project.descriptionHtml ? (
              <div
                className="project-description"
                onClick={takeOverLink}
                onAuxClick={takeOverLink}
                // Sanitised by the back end before it reaches the page.
                dangerouslySetInnerHTML={{ __html: project.descriptionHtml }}
              />
            ) : (
              <div className="project-description project-description--plain">{project.description}</div>
            )
          ) : current ? (
            <div className="project-gallery">
              <div className="project-gallery__stage">
                <img src={current} alt="" />
                {screenshots.length > 1 ? (
                  <>
                    <button type="button" className="project-gallery__nav project-gallery__nav--prev" aria-label={t('marketplace.previousScreenshot')} onClick={() => step(-1)}>
                      <Icon name="chevronLeft" size={18} />
                    </button>
                    <button type="button" className="project-gallery__nav project-gallery__nav--next" aria-label={t('marketplace.nextScreenshot')} onClick={() => step(1)}>
                      <Icon name="chevronRight" size={18} />
                    </button>
                  </>
                ) : null}
              </div>
              <div className="project-gallery__strip">
                {screenshots.map((address, index) => (
                  <button
                    key={`${index}-${address}`}
                    type="button"
                    className={index === shot ? 'project-gallery__thumb project-gallery__thumb--active' : 'project-gallery__thumb'}
                    onClick={() => setShot(index)}
                  >
                    <img src={address} alt="" />
                  </button>
                ))}
              </div>
            </div>
          ) : (
            <p className="project-gallery__none">{t('marketplace.noScreenshots')}</p>
          )}
        </div>

        <aside className="project-detail__side">
          <section className="project-card-panel">
            <h2 className="project-card-panel__title">{t('marketplace.projectInfo')}</h2>
            <dl className="project-info">
              <dt>{t('marketplace.version')}</dt>
              <dd>{project.latestVersion}</dd>
              <dt>{t('marketplace.updated')}</dt>
              <dd>{updated && !Number.isNaN(updated.getTime()) ? updated.toLocaleDateString(i18n.language) : ''}</dd>
              <dt>{t('marketplace.installs')}</dt>
              <dd>{new Intl.NumberFormat(i18n.language).format(project.downloadsCount ?? 0)}</dd>
              <dt>{t('marketplace.status')}</dt>
              <dd>{t('marketplace.verified')}</dd>
            </dl>
          </section>
          <section className="project-card-panel">
            <h2 className="project-card-panel__title">{t('marketplace.getContent')}</h2>
            <div className="project-links">
              <button type="button" className="btn btn--secondary" disabled={curseforge === ''} onClick={() => openAddress(curseforge)}>
                <Icon name="download" size={14} />
                {t('marketplace.downloadCurseforge')}
              </button>
              {project.mcpedlUrl ? (
                <button type="button" className="btn btn--secondary" onClick={() => openAddress(project.mcpedlUrl)}>
                  <Icon name="externalLink" size={14} />
                  {t('marketplace.downloadMcpedl')}
                </button>
              ) : null}
              {project.wikiUrl ? (
                <button type="button" className="btn btn--secondary" onClick={() => openAddress(project.wikiUrl)}>
                  <Icon name="file" size={14} />
                  {t('marketplace.wiki')}
                </button>
              ) : null}
              {project.sourceUrl ? (
                <button type="button" className="btn btn--secondary" onClick={() => openAddress(project.sourceUrl)}>
                  <Icon name="code" size={14} />
                  {t('marketplace.sourceCode')}
                </button>
              ) : null}
            </div>
          </section>
        </aside>
      </div>
    </div>
  );
}
